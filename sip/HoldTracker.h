#pragma once

namespace ztl {

// This side's hold as the stack reports it, after the far end's answer: the call is on hold once
// the stack reports it paused, and off hold once it reports the streams running again (or held
// by the far end alone). A hold or resume that the far end refused, or that never reached it,
// leaves the call as it was (the stack restores the previous state): that request failed.
class HoldTracker
{
public:
    enum class Request { None, Hold, Resume };
    enum class Outcome { None, Held, HoldFailed, Resumed, ResumeFailed };

    // A hold or resume is about to be sent (None: it could not be).
    void requested(Request request) { m_pending = request; }
    Request pending() const { return m_pending; }
    // One report of the stack's call state (its numeric value): what became of the request in
    // flight, once the far end has answered it.
    Outcome onStackState(int stackState);
    bool onHold() const { return m_onHold; }

private:
    bool m_onHold = false;
    Request m_pending = Request::None;
};

} // namespace ztl
