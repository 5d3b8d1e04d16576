#include "sip/HoldTracker.h"

#include <linphone++/call.hh>

namespace ztl {

HoldTracker::Outcome HoldTracker::onStackState(int stackState)
{
    using S = linphone::Call::State;
    const Request request = m_pending;
    switch (S(stackState)) {
    case S::Paused:
        m_onHold = true;
        m_pending = Request::None;
        return request == Request::Hold     ? Outcome::Held
            : request == Request::Resume ? Outcome::ResumeFailed
                                         : Outcome::None;
    case S::StreamsRunning:
    case S::PausedByRemote:
        m_onHold = false;
        m_pending = Request::None;
        return request == Request::Resume ? Outcome::Resumed
            : request == Request::Hold    ? Outcome::HoldFailed
                                          : Outcome::None;
    case S::End:
    case S::Error:
    case S::Released:
        m_pending = Request::None;
        return Outcome::None;
    default:
        // On the way (Pausing, Resuming, Updating) or not about the hold.
        return Outcome::None;
    }
}

} // namespace ztl
