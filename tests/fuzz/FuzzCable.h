#pragma once
// A serial cable whose far end is the fuzzer's input, for the targets of the links the program speaks itself
// (first generation, older model). Each time the link waits for bytes and none wait, the cable takes the next
// piece of the input: a byte of length and that many bytes, delivered after the wait's time has passed; a
// length of 0 is silence for the whole wait. An input used up is silence from then on. Time is virtual: it
// moves only while the link waits or sleeps, so a time-out costs nothing.

#include "FuzzSupport.h"

#include "sysio/ports/LinkClock.h"
#include "sysio/ports/Transport.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace fuzzsupport {

class VirtualClock final : public quelvin::LinkClock {
public:
    std::chrono::nanoseconds Now() override { return now_; }
    void Sleep(std::chrono::nanoseconds duration) override {
        if (duration > std::chrono::nanoseconds::zero()) now_ += duration;
    }

private:
    std::chrono::nanoseconds now_{0};
};

class FuzzCable final : public quelvin::Transport {
public:
    FuzzCable(Reader& input, VirtualClock& clock) : input_(input), clock_(clock) {}

    bool Write(std::span<const uint8_t> bytes) override {
        written_ += bytes.size();
        return true;
    }
    std::vector<uint8_t> TakeReceived() override { return std::exchange(pending_, {}); }
    void WaitReadable(std::chrono::nanoseconds timeout) override {
        if (!pending_.empty()) return;
        clock_.Sleep(timeout);
        if (input_.Empty()) return;
        const std::string piece = input_.Short();
        pending_.assign(piece.begin(), piece.end());
    }
    bool SetBreak(bool) override { return true; }
    bool SetDTR(bool) override { return true; }
    bool SetRTS(bool) override { return true; }
    bool IsOpen() const override { return true; }
    bool IsGone() const override { return false; }

    std::size_t Written() const { return written_; }

private:
    Reader& input_;
    VirtualClock& clock_;
    std::vector<uint8_t> pending_;
    std::size_t written_ = 0;
};

}  // namespace fuzzsupport
