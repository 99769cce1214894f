#pragma once
// Shared pieces of the fuzz targets: a scratch folder for the targets that read files, the keys and numbered
// texts they run with, and the rule for what an input may raise.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The entry point each target defines; libFuzzer calls it, and so does the corpus replayer (FuzzReplay.cpp).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace fuzzsupport {

// The process's scratch folder, made on first use and removed at exit. On tmpfs (/dev/shm) when there is
// one and TMPDIR is not set: the targets commit through fsync on every input.
const std::string& ScratchFolder();

// Writes the bytes to ScratchFolder()/name, replacing what it held, and returns the full path.
std::string WriteScratch(std::string_view name, const uint8_t* data, std::size_t size);

// Removes ScratchFolder()/name if it exists and returns the full path.
std::string FreshScratch(std::string_view name);

// Fixed keys and a numbered-text source like the unit tests', so that the committed seeds (encrypted
// texts, exchange copies) decrypt the same in every build. Idempotent.
void InstallFuzzEnvironment();
// Installs the fixed keys again, for targets whose input may install keys of its own (the settings file).
void ResetKeys();

// A broken invariant that the sanitizers cannot see: prints the message and aborts, which both libFuzzer
// and the replayer report as a crash.
[[noreturn]] void Fail(const char* message);

// Reads an input front to back for the targets that take several values from one input. Past the end every
// read gives zeros or empty texts, so that any input is a valid one.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::size_t Left() const { return size_ - at_; }
    uint8_t Byte();
    uint16_t U16();  // little-endian
    uint32_t U32();
    double Double();  // the next 8 bytes as they lie (NaN and infinities included)
    bool Bool() { return (Byte() & 1) != 0; }
    // At most n bytes.
    std::string Take(std::size_t n);
    // The bytes up to `separator` (which is consumed) or the end.
    std::string Until(char separator);
    // A text whose length is the next byte.
    std::string Short() { return Take(Byte()); }
    std::string Rest() { return Take(Left()); }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Runs `step`; a quelvin::Exception is the documented answer to a bad input and is swallowed. Anything
// else (std::out_of_range, std::length_error, std::bad_alloc ...) escapes and is a finding.
template <class F>
void Try(F&& step);

}  // namespace fuzzsupport

#include "core/text/Exceptions.h"

template <class F>
void fuzzsupport::Try(F&& step) {
    try {
        step();
    } catch (const quelvin::Exception&) {
    }
}
