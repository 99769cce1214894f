#pragma once
// The built libqvp_dll_proj.so loaded with dlopen, as an outside program loads it, with its exports typed
// from the public header; and heap buffers of exactly a given size, so that a write past a cap is caught.
// For the library's tests and its benchmark; the includer defines QVP_LIBRARY_FILE.

#include "studyfile_lib/include/qvp_dll_proj.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace qvptest {

#define QVP_TEST_EXPORTS(X)       \
    X(GetDLLVersion)              \
    X(GetM2PatientName)           \
    X(GetStudyCount)              \
    X(SetPatientNameFromM2Config) \
    X(CloneStudy)                 \
    X(NewTest)                    \
    X(SetM2Config)                \
    X(SetPatientName)             \
    X(GetM2Config)                \
    X(GetStudyTimes)              \
    X(GetPhysicianNames)          \
    X(GetClinicalInterp)          \
    X(GetMedications)             \
    X(GetDrComments)              \
    X(BPIsAwake)                  \
    X(GetBPCount)                 \
    X(GetBP)                      \
    X(GetThresholds)              \
    X(GetPatientDemographics)     \
    X(GetPatientName)             \
    X(OpenQZWFile)                \
    X(OpenQVPFile)

class QvpLibrary {
public:
    // The built library, or a copy of it elsewhere.
    explicit QvpLibrary(std::string file = QVP_LIBRARY_FILE) : file_(std::move(file)) { Load(); }
    ~QvpLibrary() { Unload(); }
    QvpLibrary(const QvpLibrary&) = delete;
    QvpLibrary& operator=(const QvpLibrary&) = delete;

    void Load() {
        handle_ = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
#define QVP_TEST_RESOLVE(name) name = Resolve<decltype(&::name)>(#name);
        QVP_TEST_EXPORTS(QVP_TEST_RESOLVE)
        QVP_TEST_RESOLVE(GetTextFieldEx)
#undef QVP_TEST_RESOLVE
    }

    void Unload() {
        if (handle_ != nullptr) ::dlclose(handle_);
        handle_ = nullptr;
    }

    // Whether the library is still mapped into the process (after Unload: whether dlclose really unloaded
    // it).
    static bool Mapped() {
        void* handle = ::dlopen(QVP_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) return false;
        ::dlclose(handle);
        return true;
    }

#define QVP_TEST_MEMBER(name) decltype(&::name) name = nullptr;
    QVP_TEST_EXPORTS(QVP_TEST_MEMBER)
    QVP_TEST_MEMBER(GetTextFieldEx)
#undef QVP_TEST_MEMBER

private:
    template <class F>
    F Resolve(const char* name) {
        void* symbol = ::dlsym(handle_, name);
        if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
        F function = nullptr;
        static_assert(sizeof function == sizeof symbol);
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }

    std::string file_;
    void* handle_ = nullptr;
};

// A heap buffer of exactly `size` bytes, filled with 'X' so that a missing NUL shows.
class Buffer {
public:
    explicit Buffer(std::size_t size) : size_(size), data_(new char[size]) {
        std::memset(data_.get(), 'X', size);
    }
    char* get() { return data_.get(); }
    std::size_t size() const { return size_; }
    // The text up to the first NUL, never past the end.
    std::string str() const { return std::string(data_.get(), ::strnlen(data_.get(), size_)); }
    bool terminated() const { return ::strnlen(data_.get(), size_) < size_; }

private:
    std::size_t size_;
    std::unique_ptr<char[]> data_;
};

}  // namespace qvptest
