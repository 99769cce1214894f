#pragma once
// The event loop run until a condition holds, for the tests that wait for what the file system or another
// process does: a bounded wait on the condition, never a sleep standing in for one.

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the event loop until `done` holds or `limit` has passed (a guard for what never comes, which the
// test's own check then reports); returns whether it holds.
inline bool RunEventsUntil(const std::function<bool()>& done,
                           std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

}  // namespace testsupport
