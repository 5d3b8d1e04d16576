#pragma once

class QQmlApplicationEngine;

namespace ztl {

// A window whose graphics cannot start (OpenGL gives no context, say) ends the program in order,
// with a message that says so and status 1: left unheard, Qt aborts with a message of its own.
class DrawingFailure
{
public:
    static constexpr int kExitStatus = 1;

    // Listens to each window the engine creates, before it is first shown.
    static void watch(QQmlApplicationEngine& engine);
};

} // namespace ztl
