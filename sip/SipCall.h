#pragma once

#include "sip/ReceiveWindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

namespace linphone {
class Call;
class CallListener;
} // namespace linphone

namespace ztl {

// One call, outgoing or incoming: its state as the GUI sees it, the call controls, the shared
// sound-device reference, and the live statistics with a quality score.
class SipCall : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString remoteUri READ remoteUri NOTIFY remoteUriChanged)
    Q_PROPERTY(int durationSec READ durationSec NOTIFY durationChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(bool onHold READ onHold NOTIFY onHoldChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString codec READ codec NOTIFY statsChanged)
    Q_PROPERTY(int jitterMs READ jitterMs NOTIFY statsChanged)
    Q_PROPERTY(int rttMs READ rttMs NOTIFY statsChanged)
    Q_PROPERTY(double packetLossPercent READ packetLossPercent NOTIFY statsChanged)
    Q_PROPERTY(int qualityScore READ qualityScore NOTIFY statsChanged)
    // Whole seconds for which neither RTP nor RTCP has arrived on a connected call that is not
    // held; at mediaTimeoutSec the call ends by itself (mediaTimedOut).
    Q_PROPERTY(int noMediaSec READ noMediaSec NOTIFY statsChanged)
    Q_PROPERTY(int mediaTimeoutSec READ mediaTimeoutSec CONSTANT)
    Q_PROPERTY(bool mediaTimedOut READ mediaTimedOut NOTIFY stateChanged)

public:
    enum State { Idle = 0, Calling = 1, Ringing = 2, EarlyMedia = 3, Confirmed = 4, Disconnected = 5 };
    Q_ENUM(State)

    explicit SipCall(QObject* parent = nullptr);
    ~SipCall() override;

    void startOutgoing(const QString& destinationUri);
    void bindIncoming(const std::shared_ptr<linphone::Call>& call);

    Q_INVOKABLE bool answer();
    Q_INVOKABLE bool hangup();
    Q_INVOKABLE bool hold();
    Q_INVOKABLE bool resume();
    Q_INVOKABLE bool sendDtmf(const QString& digits);
    Q_INVOKABLE bool setMuted(bool muted);
    Q_INVOKABLE bool transfer(const QString& targetUri);
    Q_INVOKABLE bool setVolume(int percent);
    Q_INVOKABLE bool adjustVolume(int delta);

    State state() const { return m_state; }
    QString remoteUri() const { return m_remoteUri; }
    int durationSec() const { return m_durationSec; }
    bool muted() const { return m_muted; }
    bool onHold() const { return m_onHold; }
    int volume() const { return m_volume; }
    QString codec() const { return m_codec; }
    int jitterMs() const { return m_jitterMs; }
    int rttMs() const { return m_rttMs; }
    double packetLossPercent() const { return m_packetLossPercent; }
    int qualityScore() const { return m_qualityScore; }
    int noMediaSec() const { return m_noMediaSec; }
    int mediaTimeoutSec() const { return m_mediaTimeoutSec; }
    // Tests shorten it, before the call connects.
    void setMediaTimeoutSec(int seconds) { m_mediaTimeoutSec = seconds; }
    bool mediaTimedOut() const { return m_mediaTimedOut; }

    void setState(State state);
    void refreshStats();

    // One report of the stack's call state (its numeric value), GUI thread.
    void onStackState(int stackState);

    // A connected call that receives nothing for this long has lost its far end.
    static constexpr int kMediaTimeoutSec = 30;

    // The rules, on their own.
    static State stateForStack(int stackState);
    static double lossPercent(quint64 received, quint64 lost);
    // "name/rate" of a codec for users: G.722 samples at 16 kHz though its RTP clock says 8000.
    static QString codecLabel(const QString& mimeType, int clockRate);
    // A duration the stack gives in seconds, to the nearest millisecond.
    static int millisecondsOf(float seconds);
    static int qualityScore(double lossPercent, int jitterMs, int rttMs);
    static bool lossMoved(double stored, double fresh);
    static int clampVolume(int percent);
    static float gainDbForVolume(int percent);

Q_SIGNALS:
    void stateChanged();
    void remoteUriChanged();
    void durationChanged();
    void mutedChanged();
    void onHoldChanged();
    void volumeChanged();
    void statsChanged();
    void disconnected(int sipStatus, const QString& reason);

private:
    bool stackUsable() const;
    void attach(const std::shared_ptr<linphone::Call>& call);
    void applyMuteAndVolume();
    void takeAudio();
    void giveBackAudio();
    void sendNextDtmf();
    // Samples the stream's receive counters; true when it still flows (nothing is held).
    bool sampleReceive();
    void endForLostMedia();
    QString mediaTimeoutReason() const;

    std::shared_ptr<linphone::Call> m_call;
    std::shared_ptr<linphone::CallListener> m_listener;
    QTimer m_statsTimer;
    QTimer m_dtmfTimer;
    QString m_dtmfQueue;
    State m_state = Idle;
    QString m_remoteUri;
    int m_durationSec = 0;
    bool m_muted = false;
    bool m_onHold = false;
    std::atomic_bool m_audioHeld{false};
    int m_volume = 100;
    QString m_codec;
    int m_jitterMs = 0;
    int m_rttMs = 0;
    double m_packetLossPercent = 0;
    int m_qualityScore = 5;
    int m_noMediaSec = 0;
    int m_mediaTimeoutSec = kMediaTimeoutSec;
    bool m_mediaTimedOut = false;
    bool m_endReported = false;
    QElapsedTimer m_clock;
    ReceiveWindow m_receive;
};

} // namespace ztl
