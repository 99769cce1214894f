#pragma once
// The activity watch around a transfer dialog: off while the dialog runs, so that the auto-logoff cannot lock
// the program in the middle of a transfer, and on again with a full period afterwards, whichever way the
// dialog ends.

#include "core/runtime/Log.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace quelvin {

class TransferWatch {
public:
    TransferWatch(std::function<void(bool on)> watchActivity, std::function<void()> restartAutoLogoff)
        : watch_(std::move(watchActivity)), restart_(std::move(restartAutoLogoff)) {
        if (watch_) watch_(false);
    }
    ~TransferWatch() {
        // A destructor that runs while an exception unwinds must not raise another.
        try {
            if (watch_) watch_(true);
            if (restart_) restart_();
        } catch (const std::exception& error) {
            LogInfo(std::string("Activity watch not restored: ") + error.what());
        } catch (...) {
            LogInfo("Activity watch not restored");
        }
    }
    TransferWatch(const TransferWatch&) = delete;
    TransferWatch& operator=(const TransferWatch&) = delete;

private:
    std::function<void(bool)> watch_;
    std::function<void()> restart_;
};

}  // namespace quelvin
