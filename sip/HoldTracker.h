#pragma once

namespace ztl {

// This side's hold as the stack reports it, after the far end's answer: the call is on hold once
// the stack reports it paused, and off hold once it reports the streams running again (or held
// by the far end alone). A request of ours (a hold, a resume, or a question whether the far end
// is still there) is answered only by a report that follows it on its way out (the stack
// pausing, resuming or updating the call) and that is the stack's answer to it: either the far
// end's refusal (the stack restores the previous state), or the state the request asked for.
// Any other report (a re-INVITE of the far end's, or of the stack's own such as one that
// completes ICE) leaves the request waiting for its answer.
class HoldTracker
{
public:
    enum class Request { None, Hold, Resume, Ask };
    enum class Outcome { None, Held, HoldFailed, Resumed, ResumeFailed, Answered };

    // A request is about to be sent (None: it could not be).
    void requested(Request request);
    Request pending() const { return m_pending; }
    // One report of the stack's call state (its numeric value), and whether the last answer
    // the far end (or the stack, for it) gave to a request was a refusal (3xx–6xx): what became
    // of the request in flight.
    Outcome onStackState(int stackState, bool refused);
    bool onHold() const { return m_onHold; }

private:
    bool m_onHold = false;
    Request m_pending = Request::None;
    // The stack has reported the pending request on its way out.
    bool m_underway = false;
};

} // namespace ztl
