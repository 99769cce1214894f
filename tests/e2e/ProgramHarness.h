#pragma once
// The whole program as a black box. A fixture folder holds a hard link (or a copy) of the built QuelvinPro
// and the rest of the program folder, and a "quelcfg32.ini" the test writes; the program runs there,
// offscreen, with the folder as its current folder and a runtime folder of its own (so parallel tests are
// never one program), and with QUELVIN_TEST_PROMPTS answering its boxes. A run that outlasts its time-out is
// killed and fails the test. What comes back: the exit status, the log's lines and the boxes the program
// showed.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

// One box as the test responder recorded it.
struct SeenBox {
    std::string Kind;  // "Confirmation", "Warning", "Information"
    std::string Caption;
    std::string Text;
    int Answer = 0;
};

struct ProgramResult {
    bool Exited = false;  // ended by itself (not killed, not by a signal)
    int ExitStatus = -1;
    int Signal = 0;
    std::vector<std::string> LogLines;  // without the "hh:mm:ss " stamp
    std::vector<SeenBox> Boxes;
    bool LogExists = false;
};

// The log's lines with the "INFO  " tag taken off the messages that carry it.
inline std::vector<std::string> Info(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(line.rfind("INFO  ", 0) == 0 ? line.substr(6) : line);
    return out;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

// A running program; killed when the object goes.
class RunningProgram {
public:
    explicit RunningProgram(pid_t pid) : pid_(pid) {}
    ~RunningProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int number) const { ::kill(pid_, number); }

    // Whether it has ended (its status in `status`), without waiting.
    bool TryReap(int& status) {
        if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    // Waits for the end; false (and the program killed) when it outlasts `timeout`.
    bool Wait(std::chrono::milliseconds timeout, int& status) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    pid_t pid_;
};

class ProgramFolder {
public:
    // `languageLibrary`: a "uitext.dll" to use in place of the shipped one.
    explicit ProgramFolder(const std::string& languageLibrary = {}) {
        for (const auto& entry : fs::directory_iterator(QUELVIN_PROGRAM_DIR)) {
            const fs::path target = dir_.path() / entry.path().filename();
            if (entry.is_directory()) {
                fs::create_directory_symlink(entry.path(), target);
            } else if (entry.path().filename() == "uitext.dll" && !languageLibrary.empty()) {
                fs::copy_file(languageLibrary, target);
            } else {
                // The program folder comes from /proc/self/exe: a hard link or a copy, never a symlink.
                std::error_code ec;
                fs::create_hard_link(entry.path(), target, ec);
                if (ec) fs::copy_file(entry.path(), target);
            }
        }
        fs::create_directory(RuntimeDir());
        fs::permissions(RuntimeDir(), fs::perms::owner_all, fs::perm_options::replace);
        WriteUsersFile(false, -5);
    }

    std::string UsersFilePath() const { return File("_dedov.txt"); }
    // Replaces the folder's users file with one administrator "admin" whose password is the default user
    // password (hashed with the fixture's low count, so a login derives quickly). Every case starts with one
    // of protection off and auto-logoff off; a case that needs a login writes its own.
    void WriteUsersFile(bool protection, int minutes) const {
        fs::remove(UsersFilePath());
        const std::string command = std::string("'") + QVP_USERS_FILE_EXE + "' create '" + UsersFilePath() +
                                    "' --admin admin --protection " + (protection ? "1" : "0") +
                                    " --minutes " + std::to_string(minutes) + " --iterations 1000 >/dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("qvp-users-file failed");
    }

    std::string Path() const { return dir_.path().string(); }
    std::string File(const std::string& name) const { return dir_.file(name); }
    std::string RuntimeDir() const { return dir_.file(".runtime"); }
    std::string ConfigPath() const { return File("quelcfg32.ini"); }
    std::string LogPath() const { return File("quellog.txt"); }

    void WriteConfig(const std::string& text) const { dir_.write("quelcfg32.ini", text); }
    std::string ReadConfig() const { return testsupport::readBytes(ConfigPath()); }
    // The answers the boxes get, in order (past the last: 2).
    void SetAnswers(const std::vector<int>& answers) const {
        std::string text;
        for (int answer : answers) text += std::to_string(answer) + "\n";
        dir_.write("answers.txt", text);
    }

    // Starts the program with `args`; more environment entries as "NAME=value". With `termBlocked` the
    // program starts with SIGTERM blocked, so that one sent at once waits for the program's first chance to
    // take it (the mask passes through exec) instead of meeting the exec itself.
    std::unique_ptr<RunningProgram> Start(const std::vector<std::string>& args,
                                          const std::vector<std::string>& moreEnv = {},
                                          bool termBlocked = false) const {
        if (!fs::exists(File("answers.txt"))) SetAnswers({});
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 || entry.rfind("QUELVIN_TEST_PROMPTS=", 0) == 0 ||
                entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        // An entry of `moreEnv` replaces the harness's own of that name ("QUELVIN_TEST_PROMPTS=" shows
        // boxes).
        auto add = [&env, &moreEnv](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            for (const std::string& more : moreEnv)
                if (more.rfind(name, 0) == 0) return;
            env.push_back(entry);
        };
        add("XDG_RUNTIME_DIR=" + RuntimeDir());
        add("QUELVIN_TEST_PROMPTS=" + File("answers.txt"));
        add("QT_QPA_PLATFORM=offscreen");
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());

        std::vector<std::string> argv{File("QuelvinPro")};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> argvp;
        for (auto& a : argv) argvp.push_back(a.data());
        argvp.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string cwd = Path();
        // Blocked before the fork, so that the child never runs a moment with SIGTERM let through.
        sigset_t term;
        sigset_t before;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        if (termBlocked) ::pthread_sigmask(SIG_BLOCK, &term, &before);
        const pid_t pid = ::fork();
        if (pid != 0 && termBlocked) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (pid == 0) {
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            // The program's standard error (lease lines, Qt's notes) goes to a file beside.
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::execve(argvp[0], argvp.data(), envp.data());
            ::_exit(127);
        }
        return std::make_unique<RunningProgram>(pid);
    }

    // Starts and waits for the end (at most `timeout`), then collects log and boxes.
    ProgramResult Run(const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        auto program = Start(args);
        return Finish(*program, timeout);
    }

    ProgramResult Finish(RunningProgram& program,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        int status = 0;
        ProgramResult result;
        const bool ended = program.Wait(timeout, status);
        EXPECT_TRUE(ended) << "the program was killed after its time-out";
        if (ended && WIFEXITED(status)) {
            result.Exited = true;
            result.ExitStatus = WEXITSTATUS(status);
        } else if (ended && WIFSIGNALED(status)) {
            result.Signal = WTERMSIG(status);
            // A crash or a sanitizer's report (which aborts) says why only in the program's standard error.
            if (result.Signal != SIGTERM && result.Signal != SIGKILL) {
                const std::string err = testsupport::readBytes(File("stderr.txt"));
                std::cerr << "The program ended by signal " << result.Signal << "; its standard error ends:\n"
                          << err.substr(err.size() > 8000 ? err.size() - 8000 : 0) << '\n';
            }
        }
        Collect(result);
        return result;
    }

    void Collect(ProgramResult& result) const {
        result.LogExists = fs::exists(LogPath());
        result.LogLines.clear();
        for (const std::string& line : SplitLines(testsupport::readBytes(LogPath())))
            result.LogLines.push_back(line.size() > 9 ? line.substr(9) : line);
        result.Boxes.clear();
        for (const std::string& line : SplitLines(testsupport::readBytes(File("answers.txt.seen")))) {
            std::vector<std::string> fields;
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            if (fields.size() != 4) continue;
            result.Boxes.push_back(
                {fields[0], Unescape(fields[1]), Unescape(fields[2]), std::stoi(fields[3])});
        }
    }

    // Waits until the log holds a line containing `text` (the program got that far); false after `timeout`.
    bool WaitForLogLine(const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (testsupport::readBytes(LogPath()).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The value of `key` in `section` of the settings file, as written; nullopt when absent.
    std::optional<std::string> ConfigValue(const std::string& section, const std::string& key) const {
        bool inSection = false;
        for (const std::string& line : SplitLines(ReadConfig())) {
            if (!line.empty() && line[0] == '[') {
                inSection = line == "[" + section + "]";
                continue;
            }
            if (inSection && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        }
        return std::nullopt;
    }

private:
    testsupport::TempDir dir_;
};

}  // namespace e2e
