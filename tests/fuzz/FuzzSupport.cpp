/*
 * Implements the shared fuzz helpers: a per-process scratch folder made on first use and removed
 * by an exit handler, writes into that folder, a one-time install of fixed keys and a
 * numbered-text source, the Reader's little-endian decoding over a byte span that yields zeros
 * once the span is used up, and Fail, which prints and aborts. The scratch folder and the
 * installed environment each live in a function-local static, so the first call sets them up and
 * later calls reuse them.
 */
#include "FuzzSupport.h"

#include "core/crypto/BuiltInKeys.h"
#include "core/runtime/ResourceDLL.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace fuzzsupport {

namespace {

std::string MakeScratch() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // A set TMPDIR wins, since temp_directory_path already honours it; only without TMPDIR is
    // /dev/shm preferred when it exists.
    if (std::getenv("TMPDIR") == nullptr && fs::is_directory("/dev/shm", ec)) base = "/dev/shm";
    std::string templ = (base / "quelvin-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX of templ in place, so templ itself becomes the made folder's
    // name.
    if (::mkdtemp(templ.data()) == nullptr) Fail("cannot make the scratch folder");
    return templ;
}

// Never destroyed, so that the exit handler that removes the folder still has its name.
const std::string& Scratch() {
    static const std::string* folder = [] {
        const auto* made = new std::string(MakeScratch());
        // The handler calls Scratch() again at exit; by then the static is set, so it returns the
        // same name without making a new folder.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return made;
    }();
    return *folder;
}

}  // namespace

const std::string& ScratchFolder() {
    return Scratch();
}

std::string WriteScratch(std::string_view name, const uint8_t* data, std::size_t size) {
    std::string path = ScratchFolder() + "/" + std::string(name);
    // Plain system calls: a file stream's buffer, allocated and filled by the sanitizer for every input, was
    // a tenth of a run of the study-file target when it still wrote its input.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot write the scratch file");
    // write may take fewer bytes than asked, so the loop resumes at done. It retries on EINTR and
    // treats a zero return as failure, so it cannot spin forever.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("cannot write the scratch file");
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) Fail("cannot write the scratch file");
    return path;
}

std::string FreshScratch(std::string_view name) {
    const std::string path = ScratchFolder() + "/" + std::string(name);
    std::error_code ec;
    // Errors, a missing file among them, are ignored through ec.
    std::filesystem::remove(path, ec);
    return path;
}

void ResetKeys() {
    quelvin::SetBuiltInKeys({"abcde", "wxyz", "abcdefghijklm01"});
}

void InstallFuzzEnvironment() {
    static const bool installed = [] {
        ResetKeys();
        quelvin::SetResourceTextSource([](int number) -> std::string {
            // Numbers outside the map give "T" followed by the number, so 7 gives "T7".
            static const std::map<int, std::string> formats = {
                {153, "mm/dd/yyyy"}, {178, ".qvp"}, {225, "yyyymmdd_hhnn_"}};
            const auto it = formats.find(number);
            return it != formats.end() ? it->second : "T" + std::to_string(number);
        });
        return true;
    }();
    (void)installed;
}

uint8_t Reader::Byte() {
    return at_ < size_ ? data_[at_++] : 0;
}

uint16_t Reader::U16() {
    // low is read in its own statement so that the first byte is certainly the low one: bytes 0x34
    // then 0x12 give 0x1234.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t Reader::U32() {
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

double Reader::Double() {
    unsigned char bytes[sizeof(double)];
    for (unsigned char& b : bytes) b = Byte();
    double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::string Reader::Take(std::size_t n) {
    // Clamped to what is left: Take(5) with 2 bytes left returns those 2.
    n = std::min(n, Left());
    std::string text(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return text;
}

std::string Reader::Until(char separator) {
    const std::size_t start = at_;
    while (at_ < size_ && data_[at_] != static_cast<uint8_t>(separator)) ++at_;
    std::string text(reinterpret_cast<const char*>(data_ + start), at_ - start);
    // Only a found separator is skipped: for "ab,cd", Until(',') returns "ab" and leaves the
    // reader at 'c'.
    if (at_ < size_) ++at_;
    return text;
}

void Fail(const char* message) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", message);
    // Flushed before abort so the message reaches stderr even when stderr is buffered.
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzzsupport
