#include "sip/HoldTracker.h"

#include <linphone++/call.hh>

#include <utility>

namespace ztl {

void HoldTracker::requested(Request request)
{
    m_pending = request;
    m_underway = false;
}

HoldTracker::Outcome HoldTracker::onStackState(int stackState, bool refused)
{
    using S = linphone::Call::State;
    const S state = S(stackState);
    switch (state) {
    case S::Pausing:
    case S::Resuming:
    case S::Updating:
        if (m_pending != Request::None)
            m_underway = true;
        return Outcome::None;
    case S::Paused:
    case S::StreamsRunning:
    case S::PausedByRemote: {
        m_onHold = state == S::Paused;
        if (m_pending == Request::None || !m_underway)
            return Outcome::None;
        const bool paused = state == S::Paused;
        switch (m_pending) {
        case Request::Hold:
            // Streams running again without a refusal answer someone else's re-INVITE.
            if (!paused && !refused)
                return Outcome::None;
            break;
        case Request::Resume:
            // So does a hold kept without a refusal while ours asked to resume.
            if (paused && !refused)
                return Outcome::None;
            break;
        case Request::Ask:
        case Request::None:
            break;
        }
        const Request request = std::exchange(m_pending, Request::None);
        m_underway = false;
        switch (request) {
        case Request::Hold:
            return refused ? Outcome::HoldFailed : Outcome::Held;
        case Request::Resume:
            return refused ? Outcome::ResumeFailed : Outcome::Resumed;
        case Request::Ask:
            return Outcome::Answered;
        case Request::None:
            break;
        }
        return Outcome::None;
    }
    case S::End:
    case S::Error:
    case S::Released:
        m_pending = Request::None;
        m_underway = false;
        return Outcome::None;
    default:
        // On the way (connecting, an update from the far end) or not about the hold.
        return Outcome::None;
    }
}

} // namespace ztl
