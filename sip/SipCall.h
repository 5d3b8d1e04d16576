#pragma once

#include "sip/FarEndWatch.h"
#include "sip/HoldTracker.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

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
    // On hold by this side, as the far end accepted it; why the last hold or resume failed.
    Q_PROPERTY(bool onHold READ onHold NOTIFY onHoldChanged)
    Q_PROPERTY(HoldFailure holdFailure READ holdFailure NOTIFY onHoldChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString codec READ codec NOTIFY statsChanged)
    // Each figure is kNotMeasured (and the score 0) until something measured it: the loss and
    // the score once audio has arrived, our jitter once our first report has gone out, the
    // round trip once the far end's first report has come back.
    Q_PROPERTY(int jitterMs READ jitterMs NOTIFY statsChanged)
    Q_PROPERTY(int rttMs READ rttMs NOTIFY statsChanged)
    Q_PROPERTY(double packetLossPercent READ packetLossPercent NOTIFY statsChanged)
    Q_PROPERTY(int qualityScore READ qualityScore NOTIFY statsChanged)
    // Whole seconds for which nothing has come from the far end that should have (FarEndWatch);
    // at mediaTimeoutSec (longer while held) the call ends by itself (mediaTimedOut).
    Q_PROPERTY(int noMediaSec READ noMediaSec NOTIFY statsChanged)
    Q_PROPERTY(int mediaTimeoutSec READ mediaTimeoutSec NOTIFY statsChanged)
    Q_PROPERTY(bool mediaTimedOut READ mediaTimedOut NOTIFY stateChanged)
    // The far end is being asked at the SIP level whether it is still there (askFarEnd).
    Q_PROPERTY(bool askingFarEnd READ askingFarEnd NOTIFY askingFarEndChanged)
    // The call ended because a request inside it could not reach the far end any more.
    Q_PROPERTY(bool farEndLost READ farEndLost NOTIFY stateChanged)
    // How this call ended (NotEnded until then).
    Q_PROPERTY(EndCause endCause READ endCause NOTIFY stateChanged)

public:
    enum State { Idle = 0, Calling = 1, Ringing = 2, EarlyMedia = 3, Confirmed = 4, Disconnected = 5 };
    Q_ENUM(State)
    enum HoldFailure { NoHoldFailure = 0, HoldRefused = 1, ResumeRefused = 2 };
    Q_ENUM(HoldFailure)
    // Hung up here; ended by the far end; found unreachable (a request inside the call got no
    // answer, 408, 477 or 481); nothing came from the far end for the media time-out; or ended
    // before it ever connected (refused, cancelled, failed).
    enum EndCause {
        NotEnded = 0,
        EndedHere = 1,
        EndedByFarEnd = 2,
        FarEndUnreachable = 3,
        NoMediaFromFarEnd = 4,
        NeverConnected = 5
    };
    Q_ENUM(EndCause)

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
    bool onHold() const { return m_hold.onHold(); }
    HoldFailure holdFailure() const { return m_holdFailure; }
    int volume() const { return m_volume; }
    QString codec() const { return m_codec; }
    static constexpr int kNotMeasured = -1;

    int jitterMs() const { return m_jitterMs; }
    int rttMs() const { return m_rttMs; }
    double packetLossPercent() const { return m_packetLossPercent; }
    int qualityScore() const { return m_qualityScore; }
    int noMediaSec() const { return m_noMediaSec; }
    int mediaTimeoutSec() const { return m_watch.timeoutSec(); }
    // Tests shorten them, before the call connects.
    void setMediaTimeoutSec(int seconds) { m_watch.setConnectedTimeoutSec(seconds); }
    void setHeldMediaTimeoutSec(int seconds) { m_watch.setHeldTimeoutSec(seconds); }
    void setQuietSpellSec(int seconds) { m_watch.setQuietSpellSec(seconds); }
    void setAnswerTimeoutMs(int ms) { m_askTimer.setInterval(ms); }
    // The far end has sent RTCP on the current stream since it (re)started.
    bool farEndReports() const { return m_watch.reports(); }
    bool askingFarEnd() const { return m_hold.pending() == HoldTracker::Request::Ask; }
    EndCause endCause() const { return m_endCause; }
    bool mediaTimedOut() const { return m_endCause == NoMediaFromFarEnd; }
    bool farEndLost() const { return m_endCause == FarEndUnreachable; }

    void setState(State state);
    void refreshStats();

    // One report of the stack's call state (its numeric value), GUI thread.
    void onStackState(int stackState);

    // The rules, on their own.
    static State stateForStack(int stackState);
    // Whether a hold or resume that the far end did not take shows that it can no longer be
    // reached: no answer (408), the dialog gone there (481), or the proxy unable to send the
    // request on (477).
    static bool farEndUnreachable(int sipStatus);
    // How a call that the stack reports ended did end, from whether it was hung up here,
    // whether it had connected, and the last SIP answer the stack holds for it (which may be
    // that of an earlier refused hold: it does not make a connected call a failed one).
    static EndCause endCauseOf(bool hungUpHere, bool connected, int sipStatus);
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
    void askingFarEndChanged();
    void disconnected(int sipStatus, const QString& reason);

private:
    bool stackUsable() const;
    void attach(const std::shared_ptr<linphone::Call>& call);
    void applyMuteAndVolume();
    void followMicrophone();
    void takeAudio();
    void giveBackAudio();
    void sendNextDtmf();
    // A request of ours is about to be sent (None: it could not be).
    void requestSent(HoldTracker::Request request);
    void onRequestAnswered(HoldTracker::Request request, HoldTracker::Outcome outcome, int sipStatus,
                           const QString& phrase);
    static void logRefusal(HoldTracker::Request request, int sipStatus, const QString& phrase);
    void setHoldFailure(HoldFailure failure);
    void endForLostMedia();
    // Asks the far end at the SIP level whether it is still there (a re-INVITE that changes
    // nothing), when its silence says nothing.
    void askFarEnd();
    // Ends the call here and now, the far end being gone, and announces it once.
    void endWithoutFarEnd(EndCause cause, int sipStatus, const QString& reason);
    // The last SIP answer the stack holds for the call: status and phrase.
    std::pair<int, QString> lastAnswer() const;
    // Announces the end once, with what endCause found.
    void reportEnd();
    QString mediaTimeoutReason() const;

    std::shared_ptr<linphone::Call> m_call;
    std::shared_ptr<linphone::CallListener> m_listener;
    QTimer m_statsTimer;
    QTimer m_dtmfTimer;
    // Bounds the wait for the far end's answer to a question.
    QTimer m_askTimer;
    QString m_dtmfQueue;
    State m_state = Idle;
    QString m_remoteUri;
    int m_durationSec = 0;
    bool m_muted = false;
    HoldTracker m_hold;
    HoldFailure m_holdFailure = NoHoldFailure;
    std::atomic_bool m_audioHeld{false};
    int m_volume = 100;
    QString m_codec;
    int m_jitterMs = kNotMeasured;
    int m_rttMs = kNotMeasured;
    double m_packetLossPercent = kNotMeasured;
    int m_qualityScore = 0;
    bool m_audioArrived = false;
    int m_noMediaSec = 0;
    EndCause m_endCause = NotEnded;
    bool m_hungUpHere = false;
    bool m_connected = false;
    bool m_endReported = false;
    int m_endStatus = 0;
    QString m_endReason;
    QElapsedTimer m_clock;
    FarEndWatch m_watch;
};

} // namespace ztl
