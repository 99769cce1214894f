#pragma once
// A NetworkManager of the test's own on a D-Bus of the test's own, for the dial-up tests: `PrivateBus`
// starts a dbus-daemon (`dbus-daemon --session`) and points DBUS_SYSTEM_BUS_ADDRESS at it while it lives;
// `MockNetworkManager` starts python-dbusmock on that bus with the template mock_networkmanager.py beside
// this file (saved profiles, active connections, what a dial does; see the template), and reads back what it
// recorded. Both wait for their process with a generous bound and stop it when they go, and the process ends
// with the test program when that dies early (support/ChildProcess.h). A missing dbus-daemon or
// python-dbusmock is a failure that names scripts/install-deps, never a skipped test.

#include "support/ChildProcess.h"
#include "support/Scoped.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline constexpr int kProcessWaitMs = 60000;

// A private message bus that stands for the system bus while this lives.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            failure_ = "dbus-daemon is not installed: run scripts/install-deps";
            return;
        }
        EndWithThisProgram(process_);
        process_.start(daemon, {"--session", "--nofork", "--print-address=1"});
        if (!process_.waitForStarted(kProcessWaitMs)) {
            failure_ = "dbus-daemon did not start: " + process_.errorString().toStdString();
            return;
        }
        // Its first line is the bus's address.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProcessWaitMs);
        while (!process_.canReadLine() && process_.state() == QProcess::Running &&
               std::chrono::steady_clock::now() < end)
            process_.waitForReadyRead(100);
        address_ = QString::fromUtf8(process_.readLine()).trimmed().toStdString();
        if (address_.empty()) {
            failure_ = "dbus-daemon named no address: " + process_.readAllStandardError().toStdString();
            return;
        }
        systemBus_.emplace("DBUS_SYSTEM_BUS_ADDRESS", address_);
    }
    ~PrivateBus() {
        systemBus_.reset();
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(kProcessWaitMs)) {
                process_.kill();
                process_.waitForFinished(kProcessWaitMs);
            }
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    ::testing::AssertionResult Started() const {
        if (failure_.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << failure_;
    }
    const std::string& Address() const { return address_; }
    qint64 ProcessId() const { return process_.processId(); }

private:
    QProcess process_;
    std::string address_;
    std::string failure_;
    std::optional<EnvVar> systemBus_;
};

// What the mock holds and does; see mock_networkmanager.py.
struct MockProfile {
    std::string Id;
    std::string Type;
};
struct MockActive {
    std::string Id;
    unsigned State = 2;  // activated
};
struct MockDial {
    std::vector<std::pair<unsigned, unsigned>> States;  // state, reason
    bool BeforeReply = false;
    std::string Refuse;  // a D-Bus error name: ActivateConnection fails with it
    std::string Message;
};
struct MockSetup {
    std::vector<MockProfile> Connections;
    std::vector<MockActive> Active;
    MockDial Dial;
    std::uint16_t LinkTo = 0;  // the port a dial that connects makes reachable through LinkPort()
};

class MockNetworkManager {
public:
    // Starts the mock on the bus DBUS_SYSTEM_BUS_ADDRESS names; `folder` holds its record.
    MockNetworkManager(const std::string& templatePath, const std::string& folder, const MockSetup& setup)
        : record_(folder + "/networkmanager-record.txt") {
        std::error_code ec;
        std::filesystem::remove(record_, ec);  // an earlier mock's
        if (const std::string& missing = MissingDbusmock(); !missing.empty()) {
            failure_ = "python3-dbusmock is not installed (run scripts/install-deps): " + missing;
            return;
        }
        EndWithThisProgram(process_);
        process_.setStandardOutputFile(QProcess::nullDevice());  // its log of the calls
        process_.start(kPython, {"-m", "dbusmock", "--system", "-t", QString::fromStdString(templatePath),
                                 "-p", QString::fromUtf8(Parameters(setup))});
        if (!process_.waitForStarted(kProcessWaitMs)) {
            failure_ = "the mock did not start: " + process_.errorString().toStdString();
            return;
        }
        // Loaded and on the bus once it recorded "ready".
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProcessWaitMs);
        while (!Ready() && process_.state() == QProcess::Running && std::chrono::steady_clock::now() < end)
            process_.waitForFinished(50);
        if (!Ready()) failure_ = "the mock did not come up: " + process_.readAllStandardError().toStdString();
    }
    ~MockNetworkManager() { Stop(); }
    MockNetworkManager(const MockNetworkManager&) = delete;
    MockNetworkManager& operator=(const MockNetworkManager&) = delete;

    ::testing::AssertionResult Started() const {
        if (failure_.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << failure_;
    }

    qint64 ProcessId() const { return process_.processId(); }

    // NetworkManager leaves the bus.
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(kProcessWaitMs);
    }

    // The port that refuses connections until a dial connects (0 without LinkTo).
    std::uint16_t LinkPort() const {
        for (const std::string& line : Record())
            if (line.rfind("ready ", 0) == 0) return static_cast<std::uint16_t>(std::stoul(line.substr(6)));
        return 0;
    }
    // The profiles ActivateConnection was asked for, in order.
    std::vector<std::string> Dialled() const {
        std::vector<std::string> ids;
        for (const std::string& line : Record())
            if (line.rfind("dial ", 0) == 0) ids.push_back(line.substr(5));
        return ids;
    }

private:
    static constexpr const char* kPython = "/usr/bin/python3";

    // Why Python cannot import dbusmock, empty when it can; asked once per program (a start of Python each).
    static const std::string& MissingDbusmock() {
        static const std::string missing = [] {
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            EndWithThisProgram(process);
            process.start(kPython, {"-c", "import dbusmock"});
            if (!process.waitForStarted(kProcessWaitMs) || !process.waitForFinished(kProcessWaitMs))
                return std::string("python3 did not run");
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return std::string();
            const std::string output = process.readAll().toStdString();
            return output.empty() ? std::string("import dbusmock failed") : output;
        }();
        return missing;
    }

    QByteArray Parameters(const MockSetup& setup) const {
        QJsonArray connections;
        for (const MockProfile& profile : setup.Connections)
            connections.append(QJsonObject{{"id", QString::fromStdString(profile.Id)},
                                           {"type", QString::fromStdString(profile.Type)}});
        QJsonArray active;
        for (const MockActive& connection : setup.Active)
            active.append(QJsonObject{{"id", QString::fromStdString(connection.Id)},
                                      {"state", static_cast<int>(connection.State)}});
        QJsonArray states;
        for (const auto& [state, reason] : setup.Dial.States)
            states.append(QJsonArray{static_cast<int>(state), static_cast<int>(reason)});
        QJsonObject dial{{"states", states}, {"before_reply", setup.Dial.BeforeReply}};
        if (!setup.Dial.Refuse.empty()) {
            dial["refuse"] = QString::fromStdString(setup.Dial.Refuse);
            dial["message"] = QString::fromStdString(setup.Dial.Message);
        }
        const QJsonObject parameters{{"connections", connections},
                                     {"active", active},
                                     {"dial", dial},
                                     {"link_to", static_cast<int>(setup.LinkTo)},
                                     {"record", QString::fromStdString(record_)}};
        return QJsonDocument(parameters).toJson(QJsonDocument::Compact);
    }

    // The whole lines recorded so far (a line being written is left for the next look).
    std::vector<std::string> Record() const {
        std::ifstream in(record_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string rest = text.str();
        for (std::size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1))
            lines.push_back(rest.substr(0, end));
        return lines;
    }
    bool Ready() const { return !Record().empty(); }

    std::string record_;
    QProcess process_;
    std::string failure_;
};

}  // namespace testsupport
