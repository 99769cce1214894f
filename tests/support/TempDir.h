#pragma once
// A fresh folder under the system's temporary folder (or one given), removed with all in it at the end.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

namespace testsupport {

// Where a folder goes whose files are written and flushed thousands of times (two processes contending for a
// file's lock): the memory file system, whose flush costs nothing, so that the run takes as long as the
// contest and not as long as a busy disk takes to flush; the system's temporary folder where there is none.
inline std::filesystem::path MemoryTempBase() {
    std::error_code ec;
    const std::filesystem::path shm("/dev/shm");
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
    explicit TempDir(const std::filesystem::path& under) {
        std::string templ = (under / "quelvin-test-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full path of a file in the folder, as the byte string the core takes.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    // Writes the bytes as they are (no line-end translation) and returns the path.
    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string p = file(name);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + p);
        return p;
    }

private:
    std::filesystem::path path_;
};

// The whole content of a file as bytes; empty when it does not exist.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;  // not istreambuf_iterator, of which GCC 12 warns a false null dereference
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

}  // namespace testsupport
