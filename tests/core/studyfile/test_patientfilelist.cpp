/*
 * Tests TPatientFileList, which scans a folder for study files with a chosen extension. It keeps
 * parallel lists of file names, patient names, IDs and test counts, plus a list of files that
 * failed to read. makeStudy writes each study through its own TQuelvinProFile and ends with its
 * CRC, so changing a file's bytes afterwards marks it as damaged. The tests cover which files are
 * listed or reported, the sort order, entries the caller describes in advance, and FindPatient,
 * which fills Matches with list indices written as strings.
 */
#include "core/studyfile/PatientFileList.h"

#include "QueryTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quelvin;

namespace {

class PatientFiles : public querytest::StudyTest {
protected:
    void SetUp() override {
        StudyTest::SetUp();
        file.Open("");
        folder = (dir.path() / "patients").string();
        std::filesystem::create_directory(folder);
    }

    // A study file with a patient and `tests` tests of one reading, its CRC written.
    std::string makeStudy(const std::string& name, const std::string& patientName, const std::string& id,
                          int tests = 1) {
        const std::string p = folder + "/" + name;
        TQuelvinProFile f;
        f.Open(p);
        auto batch = f.Batch();
        TQuelvinProPatientData data;
        data.Name = patientName;
        data.ID = id;
        f.SetPatientData(data);
        for (int t = 0; t < tests; ++t) {
            f.SelectNewTest();
            f.WriteReading(1, At(8, 0));
            f.SetReadingCount(1);
        }
        // The CRC is written after all tests, so any later change to the bytes makes it disagree.
        f.WriteFileCRC(0);
        return p;
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        return dir.write("patients/" + name, text);
    }

    std::string folder;
    TPatientFileList list;
};

TEST_F(PatientFiles, ListsGoodFilesAndReportsDamagedOnes) {
    makeStudy("good.qvp", "Doe, Jane", "J-1", 3);
    const std::string wrong = makeStudy("wrongcrc.qvp", "Roe, Rick", "R-2");
    // The section appended after the CRC was written makes the stored CRC wrong, so this file goes
    // to BadFiles.
    writeFile("wrongcrc.qvp", testsupport::readBytes(wrong) + "[EXTRA]\r\nKey=1\r\n");
    // Plain text without a study signature is neither listed nor reported as damaged.
    writeFile("notes.qvp", "just some text\r\n");

    list.SetFolder(folder);
    // Folder gains a trailing slash, and TestCounts holds text, here "3" for three tests.
    EXPECT_EQ(list.Folder, folder + "/");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.FileNames, std::vector<std::string>{"good.qvp"});
    EXPECT_EQ(list.Names, std::vector<std::string>{"Doe, Jane"});
    EXPECT_EQ(list.IDs, std::vector<std::string>{"J-1"});
    EXPECT_EQ(list.TestCounts, std::vector<std::string>{"3"});
    EXPECT_EQ(list.BadFiles, std::vector<std::string>{"wrongcrc.qvp"});
}

TEST_F(PatientFiles, OneOddFileDoesNotEndTheScan) {
    makeStudy("m_good.qvp", "Doe, Jane", "J-1");
    // The damaged files sort both before and after the good one, so the scan must carry on after a
    // failure in either place.
    writeFile("a_crc.qvp", "[QUELVIN PRO]\r\nSignature=Format 1\r\nFileCRC=zz\r\n");
    writeFile("b_tag.qvp", "[QUELVIN PRO]\r\nSignature=Format 1\r\n[TEST 1]\r\nCount=5[0002]\r\n");
    writeFile("c_name.qvp", "[QUELVIN PRO]\r\nSignature=Format 2\r\n[PATIENT DATA]\r\nName=09$*@+~abc\r\n");
    writeFile("z_bad.qvp", "[QUELVIN PRO]\r\nSignature=Format 1\r\nFileCRC=zz\r\n");

    list.SetFolder(folder);
    EXPECT_EQ(list.FileNames, std::vector<std::string>{"m_good.qvp"});
    EXPECT_EQ(list.BadFiles, (std::vector<std::string>{"a_crc.qvp", "b_tag.qvp", "c_name.qvp", "z_bad.qvp"}));
}

TEST_F(PatientFiles, FilesDescribedByTheCallerAreTakenAsDescribedAndOnlyTheOthersAreRead) {
    // On disk every file says otherwise, so the lists show which were read.
    for (const char* name : {"a.qvp", "b.qvp", "c.qvp", "d.qvp", "e.qvp"}) makeStudy(name, "On disk", "D");
    KnownPatientFiles known;
    // Entry fields, as the comments below use them: opened, signature, data read, name, ID and
    // test count.
    known["a.qvp"] = {true, "Format 2", true, "Ann", "A-1", 4};
    known["b.qvp"] = {false, "", false, "", "", 0};                 // did not open: damaged
    known["c.qvp"] = {true, "Format 1", false, "", "", 0};          // opened, data did not read: damaged
    known["d.qvp"] = {true, "", false, "", "", 0};                  // no study signature: left out
    known["gone.qvp"] = {true, "Format 2", true, "Gus", "G-1", 1};  // not in the folder: not listed

    list.SetFolder(folder, &known);
    // a comes from its description and e, which has none, from disk. d, with an empty signature,
    // is dropped without a report, and gone.qvp is ignored because only files found in the folder
    // count.
    EXPECT_EQ(list.FileNames, (std::vector<std::string>{"a.qvp", "e.qvp"}));
    EXPECT_EQ(list.Names, (std::vector<std::string>{"Ann", "On disk"}));
    EXPECT_EQ(list.IDs, (std::vector<std::string>{"A-1", "D"}));
    EXPECT_EQ(list.TestCounts, (std::vector<std::string>{"4", "1"}));
    EXPECT_EQ(list.BadFiles, (std::vector<std::string>{"b.qvp", "c.qvp"}));
}

TEST_F(PatientFiles, MatchesTheExtensionAsAWindowsMaskWould) {
    makeStudy("x.qvp", "P", "1");
    makeStudy("Y.QVP", "P", "2");
    makeStudy("z.qvpx", "P", "3");
    makeStudy("w.txt", "P", "4");
    // The directory, the dangling link, the longer extension, the text file, the temporary file
    // and the lease file must all be skipped. Only the link to x.qvp is listed alongside the real
    // files.
    std::filesystem::create_directory(folder + "/dir.qvp");
    std::filesystem::create_symlink(folder + "/x.qvp", folder + "/link.qvp");
    std::filesystem::create_symlink(folder + "/gone", folder + "/dangling.qvp");
    writeFile(".x_qvp-AbC123", "[QUELVIN PRO]\r\nSignature=Format 1\r\n");  // an ini temporary file
    writeFile("x.qvp.lease", "");

    const std::vector<std::string> expected = {"link.qvp", "x.qvp", "Y.QVP"};
    // The extension matches with or without a leading dot and in any case, and the folder may end
    // in a slash.
    for (const char* extension : {"qvp", ".qvp", "QVP"}) {
        list.SetExtension(extension);
        list.SetFolder(folder + "/");
        EXPECT_EQ(list.FileNames, expected) << extension;
        // link.qvp reads x.qvp, so its ID is 1.
        EXPECT_EQ(list.IDs, (std::vector<std::string>{"1", "1", "2"})) << extension;
        EXPECT_TRUE(list.BadFiles.empty()) << extension;
    }
    // A missing folder gives an empty list without throwing.
    list.SetFolder(folder + "/missing");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(PatientFiles, SortsNamesAsWindowsListsThem) {
    for (const char* name : {"b.qvp", "A_b.qvp", "ab.qvp", "a.qvp"}) makeStudy(name, name, "id");
    list.SetFolder(folder);
    // The order is that of an upper-case comparison: comparing "A_B" with "AB", '_' (95) comes
    // after 'B' (66).
    EXPECT_EQ(list.FileNames, (std::vector<std::string>{"a.qvp", "ab.qvp", "A_b.qvp", "b.qvp"}));
    EXPECT_EQ(list.Names, list.FileNames);  // each entry describes its own file
}

TEST_F(PatientFiles, FindPatientMatchesNameAndIdExactly) {
    makeStudy("1.qvp", "", "X");
    makeStudy("2.qvp", "", "");
    makeStudy("3.qvp", "Ann", "X");
    makeStudy("4.qvp", "ann", "X");
    makeStudy("5.qvp", "", "X");
    makeStudy("6.qvp", "Ann", "Y");
    list.SetFolder(folder);
    ASSERT_EQ(list.GetCount(), 6);

    struct Case {
        std::string name, id;
        std::vector<std::string> matches;
    };
    // Each case gives a name, an ID and the expected indices. A blank search matches nothing,
    // surrounding blanks and a trailing NUL are ignored, the name is compared with its case, and
    // the ID must match as well; "" with "X" finds 1.qvp and 5.qvp.
    const std::vector<Case> cases = {
        {"", "", {}},        {" \t", std::string("\0", 1), {}},        {"", "X", {"0", "4"}},
        {"Ann", "X", {"2"}}, {" Ann\t", std::string("X\0", 2), {"2"}}, {"ANN", "X", {}},
        {"Ann", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.FindPatient(c.name, c.id), static_cast<int>(c.matches.size()))
            << c.name << "/" << c.id;
        EXPECT_EQ(list.Matches, c.matches) << c.name << "/" << c.id;
    }
    list.FindPatient("", "X");
    list.Refresh();
    EXPECT_EQ(list.Matches, (std::vector<std::string>{"0", "4"}));  // a scan leaves the matches alone
}

TEST_F(PatientFiles, TheProgramWideIndexIsOneObject) {
    EXPECT_EQ(&PatientFileList(), &PatientFileList());
    EXPECT_EQ(PatientFileList().Extension, "qvp");
}

}  // namespace
