#pragma once
// Process-wide settings a test changes for a while: the current folder and environment variables. Each puts
// the earlier state back when it goes, also when an assertion ends the test early, so that the tests after
// it (in any order) start from the same state.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

// The current folder is `folder` for as long as this lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// The environment variable `name` holds `value` (is absent for std::nullopt) for as long as this lives.
class EnvVar {
public:
    EnvVar(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* now = std::getenv(name_.c_str())) previous_ = now;
        Set(value);
    }
    ~EnvVar() { Set(previous_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

    void Set(const std::optional<std::string>& value) const {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace testsupport
