#include "sip/SipCall.h"

#include "sip/SipEndpoint.h"

#include <QLoggingCategory>
#include <QPointer>

#include <linphone++/linphone.hh>
#include <linphone/core.h>

#include <cmath>
#include <utility>

namespace ztl {

Q_LOGGING_CATEGORY(lcSipCall, "ztl.sip.call")

namespace {

constexpr int kStatsIntervalMs = 1000;
// One telephone event lasts 100 ms and its end is repeated over the next packets; the next key
// starts after that.
constexpr int kDtmfSpacingMs = 250;
// A far end that is there answers a re-INVITE at once; one that has not answered in this time
// is taken as gone.
constexpr int kAnswerTimeoutMs = 10000;
// 20·log10 of one step of 16-bit audio: at this gain every sample rounds to silence.
constexpr float kSilentGainDb = -100.0f;

class CallReports : public linphone::CallListener
{
public:
    explicit CallReports(SipCall* owner)
        : m_owner(owner)
    {
    }

    void onStateChanged(const std::shared_ptr<linphone::Call>&, linphone::Call::State state,
                        const std::string&) override
    {
        if (m_owner)
            m_owner->onStackState(int(state));
    }

private:
    QPointer<SipCall> m_owner;
};

bool isEnded(linphone::Call::State state)
{
    using S = linphone::Call::State;
    return state == S::End || state == S::Error || state == S::Released;
}

bool isUnansweredIncoming(linphone::Call::State state)
{
    using S = linphone::Call::State;
    return state == S::IncomingReceived || state == S::IncomingEarlyMedia
        || state == S::PushIncomingReceived;
}

// Held by either side, or on the way into or out of a hold: no audio is expected.
bool isHeld(linphone::Call::State state)
{
    using S = linphone::Call::State;
    return state == S::Pausing || state == S::Paused || state == S::Resuming
        || state == S::PausedByRemote;
}

bool audioNegotiated(const std::shared_ptr<linphone::Call>& call)
{
    const auto params = call->getCurrentParams();
    return params && params->getUsedAudioPayloadType();
}

} // namespace

SipCall::SipCall(QObject* parent)
    : QObject(parent)
{
    m_statsTimer.setInterval(kStatsIntervalMs);
    connect(&m_statsTimer, &QTimer::timeout, this, &SipCall::refreshStats);
    m_dtmfTimer.setInterval(kDtmfSpacingMs);
    m_dtmfTimer.setSingleShot(true);
    connect(&m_dtmfTimer, &QTimer::timeout, this, &SipCall::sendNextDtmf);
    m_askTimer.setInterval(kAnswerTimeoutMs);
    m_askTimer.setSingleShot(true);
    connect(&m_askTimer, &QTimer::timeout, this, [this] {
        if (m_hold.pending() != HoldTracker::Request::Ask)
            return;
        qCWarning(lcSipCall) << "no answer from the far end within" << m_askTimer.interval() / 1000
                             << "s";
        qCWarning(lcSipCall) << "the far end can no longer be reached — ending the call";
        endWithoutFarEnd(FarEndUnreachable, 408, QStringLiteral("no answer"));
    });
    m_clock.start();
}

SipCall::~SipCall()
{
    if (stackUsable()) {
        const auto state = m_call->getState();
        if (isUnansweredIncoming(state))
            m_call->decline(linphone::Reason::Declined);
        else if (!isEnded(state))
            m_call->terminate();
    }
    giveBackAudio();
}

bool SipCall::stackUsable() const
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    return m_call && endpoint && endpoint->isStarted();
}

SipCall::State SipCall::stateForStack(int stackState)
{
    using S = linphone::Call::State;
    switch (S(stackState)) {
    case S::OutgoingInit:
    case S::OutgoingProgress:
        return Calling;
    case S::IncomingReceived:
        return Ringing;
    case S::OutgoingRinging:
    case S::OutgoingEarlyMedia:
    case S::IncomingEarlyMedia:
    case S::EarlyUpdating:
    case S::EarlyUpdatedByRemote:
        return EarlyMedia;
    case S::Connected:
    case S::StreamsRunning:
    case S::Pausing:
    case S::Paused:
    case S::Resuming:
    case S::PausedByRemote:
    case S::Updating:
    case S::UpdatedByRemote:
    case S::Referred:
        return Confirmed;
    case S::End:
    case S::Error:
    case S::Released:
        return Disconnected;
    default:
        return Idle;
    }
}

bool SipCall::farEndUnreachable(int sipStatus)
{
    return sipStatus == 408 || sipStatus == 477 || sipStatus == 481;
}

SipCall::EndCause SipCall::endCauseOf(bool hungUpHere, bool connected, int sipStatus)
{
    if (hungUpHere)
        return EndedHere;
    if (!connected)
        return NeverConnected;
    // A live call holds none of these: each ends it, the stack's own ending included (a 481
    // to a re-INVITE).
    return farEndUnreachable(sipStatus) ? FarEndUnreachable : EndedByFarEnd;
}

double SipCall::lossPercent(quint64 received, quint64 lost)
{
    if (received == 0)
        return 0.0;
    return double(lost) / double(received + lost) * 100.0;
}

QString SipCall::codecLabel(const QString& mimeType, int clockRate)
{
    const bool g722 = mimeType.compare(QLatin1String("G722"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("%1/%2").arg(mimeType).arg(g722 && clockRate == 8000 ? 16000 : clockRate);
}

int SipCall::millisecondsOf(float seconds)
{
    return int(std::lround(double(seconds) * 1000.0));
}

int SipCall::qualityScore(double loss, int jitterMs, int rttMs)
{
    if (loss > 10.0 || jitterMs > 200 || rttMs > 600)
        return 1;
    if (loss > 5.0 || jitterMs > 100 || rttMs > 400)
        return 2;
    if (loss > 2.0 || jitterMs > 50 || rttMs > 250)
        return 3;
    if (loss > 0.5 || jitterMs > 30 || rttMs > 150)
        return 4;
    return 5;
}

bool SipCall::lossMoved(double stored, double fresh)
{
    return std::fabs(fresh - stored) > 0.05;
}

int SipCall::clampVolume(int percent)
{
    return qBound(0, percent, 200);
}

float SipCall::gainDbForVolume(int percent)
{
    const int volume = clampVolume(percent);
    if (volume == 0)
        return kSilentGainDb;
    return float(20.0 * std::log10(volume / 100.0));
}

void SipCall::attach(const std::shared_ptr<linphone::Call>& call)
{
    m_call = call;
    m_listener = std::make_shared<CallReports>(this);
    m_call->addListener(m_listener);
}

void SipCall::startOutgoing(const QString& destinationUri)
{
    m_remoteUri = destinationUri;
    SipEndpoint* endpoint = SipEndpoint::instance();
    QString failure;
    std::shared_ptr<linphone::Call> call;
    if (!endpoint || !endpoint->isStarted()) {
        failure = QStringLiteral("the SIP endpoint is not started");
    } else if (auto address = linphone::Factory::get()->createAddress(destinationUri.toStdString());
               !address) {
        failure = QStringLiteral("invalid destination URI");
    } else {
        auto core = endpoint->core();
        auto params = core->createCallParams(nullptr);
        params->setMediaEncryption(linphone::MediaEncryption::SRTP);
        params->enableVideo(false);
        call = core->inviteAddressWithParams(address, params);
        if (!call)
            failure = QStringLiteral("the stack refused the call");
    }

    if (call) {
        attach(call);
        if (m_state != Calling) {
            m_state = Calling;
            Q_EMIT stateChanged();
        }
        endpoint->wake();
        return;
    }

    qCWarning(lcSipCall) << "makeCall failed:" << failure;
    if (m_state == Disconnected)
        return;
    m_state = Disconnected;
    m_endCause = NeverConnected;
    giveBackAudio();
    m_statsTimer.stop();
    Q_EMIT stateChanged();
    // The end is announced through the event loop, once the caller of makeCall has connected.
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            if (m_endReported)
                return;
            m_endReported = true;
            Q_EMIT disconnected(0, failure);
        },
        Qt::QueuedConnection);
}

void SipCall::bindIncoming(const std::shared_ptr<linphone::Call>& call)
{
    attach(call);
    if (auto remote = call->getRemoteAddress())
        m_remoteUri = QString::fromStdString(remote->asString());
    if (m_state != Ringing) {
        m_state = Ringing;
        Q_EMIT stateChanged();
    }
    // The stack has already answered 180 Ringing (its automatic provisional answer).
    if (SipEndpoint* endpoint = SipEndpoint::instance())
        endpoint->wake();
}

void SipCall::onStackState(int stackState)
{
    if (!m_call)
        return;
    QPointer<SipCall> self(this);
    using S = linphone::Call::State;
    const S reported = S(stackState);
    const State mapped = stateForStack(stackState);
    if (reported == S::StreamsRunning)
        applyMuteAndVolume();
    const auto [status, phrase] = lastAnswer();
    const bool wasOnHold = m_hold.onHold();
    const bool wasAsking = askingFarEnd();
    const HoldTracker::Request request = m_hold.pending();
    const HoldTracker::Outcome outcome = m_hold.onStackState(stackState, status >= 300);
    // The media was negotiated again: what the far end sends now is judged afresh.
    if (m_state == Confirmed
        && (reported == S::StreamsRunning || reported == S::Paused || reported == S::PausedByRemote))
        m_watch.restart(m_clock.elapsed(), isHeld(reported));
    if (mapped == Disconnected && m_endCause == NotEnded) {
        m_endCause = endCauseOf(m_hungUpHere, m_connected, status);
        if (m_endCause == FarEndUnreachable) {
            logRefusal(request, status, phrase);
            qCWarning(lcSipCall) << "the far end can no longer be reached — the call ended";
        }
        // Once connected, the last answer the stack holds may be an earlier refusal's: a call
        // ended by either side reports no status.
        const bool ordinary = m_connected && (m_endCause == EndedHere || m_endCause == EndedByFarEnd);
        m_endStatus = ordinary ? 0 : status;
        m_endReason = !ordinary ? phrase
            : m_endCause == EndedHere ? QStringLiteral("ended here")
                                      : QStringLiteral("ended by the far end");
    }
    setState(mapped);
    if (!self)
        return;
    if (m_hold.onHold() != wasOnHold) {
        Q_EMIT onHoldChanged();
        if (!self)
            return;
    }
    if (askingFarEnd() != wasAsking) {
        Q_EMIT askingFarEndChanged();
        if (!self)
            return;
    }
    onRequestAnswered(request, outcome, status, phrase);
    if (!self)
        return;
    if (auto remote = m_call->getRemoteAddress()) {
        const QString uri = QString::fromStdString(remote->asString());
        if (uri != m_remoteUri) {
            m_remoteUri = uri;
            Q_EMIT remoteUriChanged();
            if (!self)
                return;
        }
    }
    const int duration = m_call->getDuration();
    if (duration != m_durationSec) {
        m_durationSec = duration;
        Q_EMIT durationChanged();
        if (!self)
            return;
    }
    if (mapped == Disconnected)
        reportEnd();
}

std::pair<int, QString> SipCall::lastAnswer() const
{
    const auto error = m_call ? m_call->getErrorInfo() : nullptr;
    if (!error)
        return {0, QString()};
    return {error->getProtocolCode(), QString::fromStdString(error->getPhrase())};
}

void SipCall::reportEnd()
{
    if (m_endReported)
        return;
    m_endReported = true;
    Q_EMIT disconnected(m_endStatus, m_endReason);
}

void SipCall::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    switch (state) {
    case Idle:
        m_statsTimer.stop();
        break;
    case Calling:
    case Ringing:
        break;
    case EarlyMedia:
        takeAudio();
        break;
    case Confirmed:
        m_connected = true;
        takeAudio();
        m_watch.restart(m_clock.elapsed(), false);
        refreshStats();
        m_statsTimer.start();
        break;
    case Disconnected:
        giveBackAudio();
        m_statsTimer.stop();
        m_askTimer.stop();
        break;
    }
    Q_EMIT stateChanged();
}

void SipCall::takeAudio()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (endpoint && !m_audioHeld.exchange(true))
        endpoint->acquireAudio();
}

void SipCall::giveBackAudio()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (endpoint && m_audioHeld.exchange(false))
        endpoint->releaseAudio();
}

void SipCall::applyMuteAndVolume()
{
    if (!stackUsable())
        return;
    // A re-INVITE restarts the streams; the user's mute and volume outlive it.
    m_call->setMicrophoneMuted(m_muted);
    SipEndpoint::instance()->core()->setPlaybackGainDb(gainDbForVolume(m_volume));
}

bool SipCall::answer()
{
    if (!m_call)
        return false;
    if (!stackUsable() || m_call->accept() != 0) {
        qCWarning(lcSipCall) << "answer failed:" << "the stack refused to accept the call";
        return false;
    }
    SipEndpoint::instance()->wake();
    return true;
}

bool SipCall::hangup()
{
    if (!m_call)
        return false;
    bool ok = stackUsable();
    if (ok) {
        const auto state = m_call->getState();
        // The stack may report the end before it returns.
        const bool hungUpBefore = std::exchange(m_hungUpHere, true);
        // An unanswered incoming call is refused with 603 Decline; anything else is ended
        // (CANCEL before an answer, BYE after).
        ok = isUnansweredIncoming(state) ? m_call->decline(linphone::Reason::Declined) == 0
                                         : m_call->terminate() == 0;
        m_hungUpHere = hungUpBefore || ok;
    }
    if (!ok) {
        qCWarning(lcSipCall) << "hangup failed:" << "the stack refused to end the call";
        return false;
    }
    SipEndpoint::instance()->wake();
    return true;
}

bool SipCall::hold()
{
    if (!m_call)
        return false;
    using S = linphone::Call::State;
    // Hold is idempotent here; the stack refuses to pause a call that already is. The hold
    // itself is reported once the far end has answered.
    bool ok = stackUsable();
    if (ok) {
        const S state = m_call->getState();
        if (state != S::Paused && state != S::Pausing) {
            requestSent(HoldTracker::Request::Hold);
            setHoldFailure(NoHoldFailure);
            ok = m_call->pause() == 0;
        }
    }
    if (!ok) {
        requestSent(HoldTracker::Request::None);
        qCWarning(lcSipCall) << "hold failed:" << "the stack refused to pause the call";
        return false;
    }
    SipEndpoint::instance()->wake();
    return true;
}

bool SipCall::resume()
{
    if (!m_call)
        return false;
    using S = linphone::Call::State;
    bool ok = stackUsable();
    if (ok) {
        const S state = m_call->getState();
        // A resume already on its way is left to finish. A call this side holds is resumed; any
        // other connected call (held by the far end alone, or not held) gets a re-INVITE that
        // offers the media both ways again.
        if (state != S::Resuming) {
            requestSent(HoldTracker::Request::Resume);
            setHoldFailure(NoHoldFailure);
            if (state == S::Paused || state == S::Pausing)
                ok = m_call->resume() == 0;
            else
                ok = m_call->update(SipEndpoint::instance()->core()->createCallParams(m_call)) == 0;
        }
    }
    if (!ok) {
        requestSent(HoldTracker::Request::None);
        qCWarning(lcSipCall) << "resume failed:" << "the stack refused to resume the call";
        return false;
    }
    SipEndpoint::instance()->wake();
    return true;
}

void SipCall::requestSent(HoldTracker::Request request)
{
    const bool wasAsking = askingFarEnd();
    m_hold.requested(request);
    if (askingFarEnd() != wasAsking)
        Q_EMIT askingFarEndChanged();
}

void SipCall::onRequestAnswered(HoldTracker::Request request, HoldTracker::Outcome outcome,
                                int sipStatus, const QString& phrase)
{
    using O = HoldTracker::Outcome;
    switch (outcome) {
    case O::None:
    case O::Held:
    case O::Resumed:
        return;
    case O::Answered:
        m_askTimer.stop();
        // Any answer but these says that the far end is there.
        if (!farEndUnreachable(sipStatus)) {
            qCInfo(lcSipCall) << "the far end answered:" << sipStatus << phrase;
            return;
        }
        break;
    case O::HoldFailed:
    case O::ResumeFailed:
        // The far end did not take the re-INVITE; the stack has put the call back as it was.
        break;
    }
    logRefusal(request, sipStatus, phrase);
    if (!farEndUnreachable(sipStatus)) {
        setHoldFailure(outcome == O::ResumeFailed ? ResumeRefused : HoldRefused);
        return;
    }
    qCWarning(lcSipCall) << "the far end can no longer be reached — ending the call";
    endWithoutFarEnd(FarEndUnreachable, sipStatus, phrase);
}

void SipCall::logRefusal(HoldTracker::Request request, int sipStatus, const QString& phrase)
{
    using R = HoldTracker::Request;
    switch (request) {
    case R::Hold:
        qCWarning(lcSipCall) << "hold failed: the far end answered" << sipStatus << phrase;
        break;
    case R::Resume:
        qCWarning(lcSipCall) << "resume failed: the far end answered" << sipStatus << phrase;
        break;
    case R::Ask:
        qCWarning(lcSipCall) << "the far end did not answer the question:" << sipStatus << phrase;
        break;
    case R::None:
        qCWarning(lcSipCall) << "a request in the call failed:" << sipStatus << phrase;
        break;
    }
}

void SipCall::setHoldFailure(HoldFailure failure)
{
    if (m_holdFailure == failure)
        return;
    m_holdFailure = failure;
    Q_EMIT onHoldChanged();
}

bool SipCall::sendDtmf(const QString& digits)
{
    if (!m_call)
        return false;
    if (!stackUsable()) {
        qCWarning(lcSipCall) << "dtmf failed:" << "the SIP endpoint is not started";
        return false;
    }
    // The stack sends one telephone event at a time and refuses a new one while the last is
    // still going out: keys pressed in quick succession wait their turn here.
    m_dtmfQueue += digits;
    if (!m_dtmfTimer.isActive())
        sendNextDtmf();
    return true;
}

void SipCall::sendNextDtmf()
{
    if (m_dtmfQueue.isEmpty() || !stackUsable() || isEnded(m_call->getState())) {
        m_dtmfQueue.clear();
        m_dtmfTimer.stop();
        return;
    }
    const char digit = m_dtmfQueue.at(0).toLatin1();
    m_dtmfQueue.remove(0, 1);
    if (m_call->sendDtmf(digit) != 0)
        qCWarning(lcSipCall) << "dtmf failed:" << "the stack refused to send" << QString(QChar::fromLatin1(digit));
    m_dtmfTimer.start();
}

bool SipCall::setMuted(bool muted)
{
    if (!m_call)
        return false;
    if (!stackUsable()) {
        qCWarning(lcSipCall) << "mute failed:" << "the SIP endpoint is not started";
        return false;
    }
    m_call->setMicrophoneMuted(muted);
    followMicrophone();
    return m_muted == muted;
}

// `muted` is the microphone as the stack has it, so that the button and a screen reader tell
// the truth however it came to be muted. While the streams restart the stack's flag is in flux;
// applyMuteAndVolume sets it again once they run.
void SipCall::followMicrophone()
{
    if (!stackUsable() || m_call->getMicrophoneMuted() == m_muted)
        return;
    m_muted = !m_muted;
    Q_EMIT mutedChanged();
}

bool SipCall::setVolume(int percent)
{
    const int volume = clampVolume(percent);
    if (m_call) {
        if (!stackUsable()) {
            qCWarning(lcSipCall) << "setVolume failed:" << "the SIP endpoint is not started";
            return false;
        }
        if (!isEnded(m_call->getState()))
            SipEndpoint::instance()->core()->setPlaybackGainDb(gainDbForVolume(volume));
    }
    m_volume = volume;
    Q_EMIT volumeChanged();
    return true;
}

bool SipCall::adjustVolume(int delta)
{
    return setVolume(m_volume + delta);
}

bool SipCall::transfer(const QString& targetUri)
{
    if (!m_call)
        return false;
    auto target = linphone::Factory::get()->createAddress(targetUri.toStdString());
    if (!target || !stackUsable() || m_call->transferTo(target) != 0) {
        qCWarning(lcSipCall) << "transfer failed:" << "the stack refused the transfer to"
                             << targetUri;
        return false;
    }
    return true;
}

void SipCall::refreshStats()
{
    if (!m_call)
        return;
    if (m_call->getState() == linphone::Call::State::StreamsRunning)
        followMicrophone();
    bool durationMoved = false;
    bool statsMoved = false;
    const int duration = m_call->getDuration();
    if (duration != m_durationSec) {
        m_durationSec = duration;
        durationMoved = true;
    }
    const qint64 now = m_clock.elapsed();
    const int timeoutBefore = m_watch.timeoutSec();
    const auto state = m_call->getState();
    const bool held = isHeld(state);
    if (held != m_watch.held())
        m_watch.restart(now, held);
    const auto stats = isEnded(state) ? nullptr : m_call->getAudioStats();
    const rtp_stats_t* rtp = stats ? linphone_call_stats_get_rtp_stats(stats->cPtr()) : nullptr;
    const bool flowing = rtp && !held && audioNegotiated(m_call);
    if (!rtp || (!held && !flowing)) {
        // Nothing to sample, or no audio agreed yet: no silence is counted meanwhile.
        m_watch.restart(now, held);
    } else {
        m_watch.add(now, {rtp->packet_recv, rtp->cum_packet_loss, rtp->recv_rtcp_packets});
    }
    if (flowing) {
        const auto type = m_call->getCurrentParams()->getUsedAudioPayloadType();
        const QString codec =
            codecLabel(QString::fromStdString(type->getMimeType()), type->getClockRate());
        if (codec != m_codec) {
            m_codec = codec;
            statsMoved = true;
        }
        // A stream that has received nothing yet has no loss to speak of: a score made from it
        // would read as a broken call. Once audio has come, a stream that stops is a real loss.
        if (rtp->packet_recv > 0)
            m_audioArrived = true;
        // Our own receive jitter is the one our reports carry ("sender" jitter); the "receiver"
        // figure is what the far end reports about the stream we send. Until our first report
        // there is none (and the stack warns when asked); the round trip needs the far end's
        // report. A stream started afresh keeps the last figures until it reports again.
        const int jitter = rtp->sent_rtcp_packets > 0
                               ? millisecondsOf(stats->getSenderInterarrivalJitter())
                               : m_jitterMs;
        const int rtt = rtp->recv_rtcp_packets > 0 ? millisecondsOf(stats->getRoundTripDelay())
                                                   : m_rttMs;
        // The last few seconds, so that a stream that stops shows at once.
        const double loss = m_audioArrived ? m_watch.lossPercent(now) : double(kNotMeasured);
        if (jitter != m_jitterMs) {
            m_jitterMs = jitter;
            statsMoved = true;
        }
        if (rtt != m_rttMs) {
            m_rttMs = rtt;
            statsMoved = true;
        }
        if (lossMoved(m_packetLossPercent, loss)) {
            m_packetLossPercent = loss;
            statsMoved = true;
        }
        const int score =
            m_audioArrived ? qualityScore(loss, qMax(jitter, 0), qMax(rtt, 0)) : 0;
        if (score != m_qualityScore) {
            m_qualityScore = score;
            statsMoved = true;
        }
    }
    const int noMedia = m_watch.silentSec(now);
    if (noMedia != m_noMediaSec || m_watch.timeoutSec() != timeoutBefore) {
        m_noMediaSec = noMedia;
        statsMoved = true;
    }
    QPointer<SipCall> self(this);
    if (durationMoved)
        Q_EMIT durationChanged();
    if (self && statsMoved)
        Q_EMIT statsChanged();
    if (!self)
        return;
    switch (m_watch.verdict(now)) {
    case FarEndWatch::Verdict::Present:
        break;
    case FarEndWatch::Verdict::Ask:
        askFarEnd();
        break;
    case FarEndWatch::Verdict::Gone:
        endForLostMedia();
        break;
    }
}

void SipCall::askFarEnd()
{
    // A request already on its way asks as well.
    if (m_state != Confirmed || m_hold.pending() != HoldTracker::Request::None || !stackUsable())
        return;
    qCInfo(lcSipCall) << "nothing from the far end to go by — asking whether it is still there";
    requestSent(HoldTracker::Request::Ask);
    // A re-INVITE with the call's parameters as they are: held stays held.
    if (m_call->update(SipEndpoint::instance()->core()->createCallParams(m_call)) != 0) {
        requestSent(HoldTracker::Request::None);
        qCWarning(lcSipCall) << "asking the far end failed:" << "the stack refused to send the request";
        // Asked again after the next spell of silence, not at every sample.
        m_watch.restart(m_clock.elapsed(), m_watch.held());
        return;
    }
    m_askTimer.start();
    SipEndpoint::instance()->wake();
}

void SipCall::endForLostMedia()
{
    if (m_state != Confirmed || m_endCause != NotEnded)
        return;
    if (m_watch.held())
        qCWarning(lcSipCall) << "no RTCP received for" << m_watch.timeoutSec()
                             << "s on the held call — ending the call";
    else
        qCWarning(lcSipCall) << "no RTP or RTCP received for" << m_watch.timeoutSec()
                             << "s — ending the call";
    endWithoutFarEnd(NoMediaFromFarEnd, 0, mediaTimeoutReason());
}

void SipCall::endWithoutFarEnd(EndCause cause, int sipStatus, const QString& reason)
{
    if (m_endCause == NotEnded) {
        m_endCause = cause;
        m_endStatus = sipStatus;
        m_endReason = reason;
    }
    if (stackUsable() && !isEnded(m_call->getState())) {
        m_call->terminate();
        SipEndpoint::instance()->wake();
    }
    // The far end is gone: the call ends here, however long its BYE takes to be answered (the
    // stack may also have reported the end already, while terminating).
    QPointer<SipCall> self(this);
    setState(Disconnected);
    if (self)
        reportEnd();
}

QString SipCall::mediaTimeoutReason() const
{
    return QStringLiteral("no media received for %1 s").arg(m_watch.timeoutSec());
}

} // namespace ztl
