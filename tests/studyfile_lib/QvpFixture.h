#pragma once
// The fixture of the library's tests: the loaded library with both slots closed and test 1 current, a
// temporary folder, and short forms of the calls the tests repeat.

#include "StudyFixtures.h"

#include "support/QvpLibrary.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace qvptest {

// The library stays loaded for the whole test program, as an outside program would keep it;
// test_unload.cpp unloads it on purpose.
inline QvpLibrary& LoadedLibrary() {
    static QvpLibrary* library = new QvpLibrary();
    return *library;
}

class QvpTest : public ::testing::Test {
protected:
    QvpLibrary& lib = LoadedLibrary();
    testsupport::TempDir dir;

    // A test program runs its cases one after another in one process: each starts from closed slots with test
    // 1 current, as after loading.
    void SetUp() override {
        const std::string none = dir.file("none.qvp");
        for (uint16_t slot : {uint16_t{0}, uint16_t{1}}) {
            lib.OpenQVPFile(slot, none.c_str());
            lib.GetBPCount(slot, 1, 0, 0, 0);
            lib.OpenQVPFile(slot, "");
        }
    }

    std::string Write(const std::string& name, const StudyText& text) { return dir.write(name, text.str()); }
    std::string Write(const std::string& name, const std::string& text) { return dir.write(name, text); }
    static std::string Bytes(const std::string& path) { return testsupport::readBytes(path); }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // The name and ID of a slot as GetPatientName gives them.
    std::pair<std::string, std::string> PatientName(uint16_t slot) {
        Buffer name(QVP_TEXT_CAP), id(QVP_TEXT_CAP);
        EXPECT_EQ(1, lib.GetPatientName(slot, name.get(), id.get()));
        return {name.str(), id.str()};
    }

    uint16_t CurrentTest(uint16_t slot) {
        uint16_t test = 0;
        lib.GetStudyCount(slot, &test);
        return test;
    }

    // Reading n of the slot's test, its comment, and the export's result.
    struct BP {
        uint16_t result = 0;
        TBPRec rec{};
        std::string comment;
    };
    BP GetBP(uint16_t slot, uint16_t test, uint16_t n) {
        BP bp;
        Buffer comment(QVP_TEXT_CAP);
        bp.result = lib.GetBP(slot, test, n, &bp.rec, comment.get());
        if (bp.result == 1) bp.comment = comment.str();
        return bp;
    }
};

}  // namespace qvptest
