#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <tuple>
#include <utility>

namespace ztl {

// Lets go of values on a worker thread: freeing a list as long as an account's history takes
// the window's thread a whole turn and more. For values whose sharing is thread-safe (Qt's
// implicitly shared containers and strings); a copy still held elsewhere stays whole.
template <typename... Values>
void freeAside(Values&&... values)
{
    // Emptied inside the task, so the freeing is the worker's whatever becomes of the task.
    (void)QtConcurrent::run([held = std::make_tuple(std::forward<Values>(values)...)]() mutable {
        held = {};
    });
}

} // namespace ztl
