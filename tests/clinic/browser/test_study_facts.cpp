// The browser scan's light read of a study file against the full open, file kind by file kind: where the
// light read answers, it answers exactly what the full open does; where the full open must decide (a CRC,
// a value whose reading raises), the light read leaves it.
#include "clinic/browser/StudyFacts.h"

#include "core/studyfile/QuelvinProFile.h"
#include "core/studyfile/TextCRC32.h"
#include "core/text/Format.h"
#include "core/text/Lines.h"

#include "clinic/browser/BrowserStudies.h"
#include "support/StudyTags.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::Tagged;

namespace studyfactstest {

// Renders the facts as one string so a mismatch shows every field at once; name, ID and test count
// appear only when DataRead is set, so two unread files compare equal whatever else their facts
// hold.
std::string Describe(const PatientFileFacts& f) {
    return std::string(f.Opened ? "opened" : "not opened") + " [" + f.Signature + "] " +
           (f.DataRead ? "data " + f.Name + " / " + f.ID + " / " + std::to_string(f.Tests) : "no data");
}

// Plain first-format texts: no CRC, so the layout alone decides.
std::string Study(const std::string& header, const std::string& patient, const std::string& tests) {
    // The header and patient texts must carry their own CR LF line ends; the tests follow the
    // patient section directly.
    return "[QUELVIN PRO]\r\n" + header + "[PATIENT DATA]\r\n" + patient + tests;
}

// A test section header followed by the lines given, which must end in CR LF themselves.
std::string Test(int n, const std::string& lines) {
    return "[TEST " + std::to_string(n) + "]\r\n" + lines;
}

// The readings count tagged for test `n`; for example Count(2) gives "Count=" + Tagged("1", 2) +
// CR LF, one reading by default.
std::string Count(int n, int readings = 1) {
    return "Count=" + Tagged(std::to_string(readings), n) + "\r\n";
}

// The header line that marks the first format, shared by most hand-made cases.
const std::string kSigned = "Signature=Format 1\r\n";
const std::string kAnn = "Name=Ann\r\nID=A-1\r\n";

// A case's lightAnswers is true when LightStudyFacts must return a value and false when it must
// leave the file to the full open.
struct FactsCase {
    const char* what;
    // The file's bytes; given the path of a well-made format-2 study of two tests to start from.
    std::function<std::string(const std::string& made)> bytes;
    bool lightAnswers;
};

// Offset 8 is the length of "FileCRC="; the first digit becomes '2' if it was '1' and '1'
// otherwise, so the stored value always differs from the one saved. The made study must hold a
// FileCRC line.
std::string WithCRCChanged(const std::string& made) {
    std::string bytes = readBytes(made);
    const std::size_t at = bytes.find("FileCRC=") + 8;
    bytes[at] = bytes[at] == '1' ? '2' : '1';
    return bytes;
}

// Only the first occurrence is replaced; `from` must be present, or find gives npos and replace
// throws std::out_of_range.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
}

// The stored CRC's text replaced by `text`.
std::string WithStoredCRC(std::string bytes, const std::string& text) {
    // Everything up to the next CR LF is replaced, so the new text may be longer or shorter than
    // the old value.
    const std::size_t at = bytes.find("FileCRC=") + 8;
    return bytes.replace(at, bytes.find("\r\n", at) - at, text);
}

// The bytes with a CRC that matches them, as a save stores it.
std::string Sealed(const std::string& bytes) {
    // Formatted as eight zero-padded lowercase hex digits, the width a stored CRC takes.
    return WithStoredCRC(bytes, Format("%8.8x", {CalcTextCRC32Bytes(bytes)}));
}

// Every case builds its bytes again on each call, so the final check that reading left the file
// unchanged compares against a fresh copy.
const FactsCase kCases[] = {
    {"a valid study of the second format (encrypted texts, CRC)", [](const auto& m) { return readBytes(m); },
     true},
    {"a damaged CRC", WithCRCChanged, false},
    {"a CRC that is no number", [](const auto& m) { return Replaced(readBytes(m), "FileCRC=", "FileCRC=x"); },
     false},
    {"a study of the first format", [](const auto&) { return Study(kSigned, kAnn, Test(1, Count(1))); },
     true},
    {"no study at all", [](const auto&) { return std::string("not a study\r\nName=x\r\n"); }, true},
    {"an empty file", [](const auto&) { return std::string(); }, true},
    {"no signature", [](const auto&) { return Study("", kAnn, Test(1, Count(1))); }, true},
    {"another signature",
     [](const auto&) { return Study("Signature=Format 3\r\n", kAnn, Test(1, Count(1))); }, true},
    {"no tests", [](const auto&) { return Study(kSigned, kAnn, ""); }, true},
    {"three tests, the second before the first",
     [](const auto&) {
         // Out-of-order sections: the light read is still expected to answer, with whatever count
         // the full open reports.
         return Study(kSigned, kAnn, Test(2, Count(2)) + Test(1, Count(1)) + Test(3, Count(3)));
     },
     true},
    {"a gap after the first test",
     [](const auto&) { return Study(kSigned, kAnn, Test(1, Count(1)) + Test(3, Count(3))); }, true},
    {"a count tagged for another test",
     [](const auto&) {
         // The second test's count is tagged for test 3, so only the full open can judge the
         // mismatch.
         return Study(kSigned, kAnn, Test(1, Count(1)) + Test(2, "Count=" + Tagged("1", 3) + "\r\n"));
     },
     false},
    {"a count that is no number",
     [](const auto&) { return Study(kSigned, kAnn, Test(1, "Count=" + Tagged("x", 1) + "\r\n")); }, false},
    {"an empty count", [](const auto&) { return Study(kSigned, kAnn, Test(1, "Count=\r\n")); }, false},
    {"a count of -1 untagged, the default",
     [](const auto&) { return Study(kSigned, kAnn, Test(1, "Count=-1\r\n")); }, true},
    {"a count of -1 tagged",
     [](const auto&) { return Study(kSigned, kAnn, Test(1, "Count=" + Tagged("-1", 1) + "\r\n")); }, true},
    {"a test section named with a leading zero",
     [](const auto&) { return Study(kSigned, kAnn, Test(1, Count(1)) + "[TEST 02]\r\n" + Count(2)); }, true},
    {"sections and keys in other letter cases, blanks and quotes",
     [](const auto&) {
         // Section names and keys match in any letter case, with blanks around them, and values
         // may be quoted with single or double quotes.
         return std::string(
                    "[ quelvin pro ]\r\n  signature = 'Format 1' \r\n[patient data]\r\n\tNAME =\t\"Ann\"\r\n"
                    "id=A-1\r\n[test 1]\r\ncount=") +
                Tagged("1", 1) + "\r\n";
     },
     true},
    {"keys that share a key's first letters, a one-letter key and keys after blanks in a test",
     [](const auto&) {
         // Only an exact key matches: none of these near names may be taken for Signature, Name,
         // ID or Count.
         return Study("S=x\r\nSig=Format 0\r\n" + kSigned,
                      "N=x\r\nNam=Bea\r\nNames=Cid\r\nI=x\r\nIDs=B-2\r\n" + kAnn,
                      Test(1, "C=5\r\nC1=[0001]\r\nCo=2\r\nCounts=3\r\n \t" + Count(1) +
                                  "T=x\r\nTestBegin=x\r\n\tTestBeginDate=\r\n") +
                          Test(2, "  cOUNT=" + Tagged("1", 2) + "\r\n"));
     },
     true},
    {"a section and a key given twice: the first counts",
     [](const auto&) {
         // The second TEST 1 holds a count that is no number, but as the first section of a name
         // counts, the light read still answers; the trailing repeated sections are ignored too.
         return Study(kSigned, "Name=Ann\r\nName=Bea\r\nID=A-1\r\n",
                      Test(1, Count(1)) + Test(1, "Count=" + Tagged("x", 1))) +
                "\r\n[PATIENT DATA]\r\nName=Cid\r\n[QUELVIN PRO]\r\nSignature=Format 2\r\n";
     },
     true},
    {"comments, lines without \"=\" and a preamble",
     [](const auto&) {
         // Lines before the first section, lines starting with ';' and lines with no key or no "="
         // are all skipped.
         return "Signature=Format 2\r\n[QUELVIN PRO]\r\n;Signature=Format 2\r\n" + kSigned +
                "[PATIENT DATA]\r\n;Name=Bea\r\nName\r\n=Cid\r\nName=Ann\r\n" + Test(1, Count(1));
     },
     true},
    {"line ends of LF alone and a last line without one",
     [](const auto&) {
         // LF alone ends a line, and a last line without any line end is still read.
         return std::string("[QUELVIN PRO]\nSignature=Format 1\n[PATIENT DATA]\nName=Ann\n[TEST 1]\nCount=") +
                Tagged("1", 1);
     },
     true},
    {"the first test's dates tagged and empty",
     [](const auto&) {
         // A tagged begin date and an empty end date are both within what the light read decides.
         return Study(
             kSigned, kAnn,
             Test(1, Count(1) + "TestBeginDate=" + Tagged("06/14/2026 08:00", 1) + "\r\nTestEndDate=\r\n"));
     },
     true},
    {"the first test's date tagged for another test",
     [](const auto&) {
         // A date tagged for test 2 inside test 1 is left to the full open.
         return Study(kSigned, kAnn,
                      Test(1, Count(1) + "TestBeginDate=" + Tagged("06/14/2026 08:00", 2) + "\r\n"));
     },
     false},
    {"a personal text that does not decrypt",
     [](const auto&) { return Study("Signature=Format 2\r\n", "Name=09$*@+~zz\r\n", Test(1, Count(1))); },
     false},
    {"keys found only in a later section of the same name are not found",
     [](const auto&) {
         // Name, Count and FileCRC appear only in repeated sections, so both reads must agree that
         // they are absent.
         return Study(kSigned, "ID=A-1\r\n", Test(1, "Readings=1\r\n")) + "[PATIENT DATA]\r\nName=Bea\r\n" +
                Test(1, Count(1)) + "[QUELVIN PRO]\r\nFileCRC=12345678\r\n";
     },
     true},
    {"line ends of CR alone: the whole file one section line",
     [](const auto&) {
         // CR alone ends no line, so the file is one line that starts with "[".
         return "[QUELVIN PRO]\rSignature=Format 1\r[PATIENT DATA]\rName=Ann\r[TEST 1]\rCount=" +
                Tagged("1", 1) + "\r";
     },
     true},
    {"CR alone inside lines ended by CR LF",
     [](const auto&) {
         // A lone CR inside a CR LF line stays part of that line's value.
         return Study(kSigned, "Name=Ann\rID=B\r\n", Test(1, Count(1)) + "\r[TEST 2]\r\n" + Count(2));
     },
     true},
    {"a byte order mark before the first section line",
     [](const auto&) { return "\xEF\xBB\xBF" + Study(kSigned, kAnn, Test(1, Count(1))); }, true},
    {"a CRC outside the header section is none",
     [](const auto&) { return Study(kSigned, kAnn + "FileCRC=x\r\n", Test(1, Count(1))); }, true},
    {"a CRC given twice, a wrong one second: the first counts",
     [](const auto& m) {
         std::string bytes = readBytes(m);
         // Inserts a second, wrong FileCRC line right after the first one's value.
         return bytes.insert(bytes.find("\r\n", bytes.find("FileCRC=")), "\r\nFileCRC=00000001");
     },
     true},
    {"a CRC given twice, a wrong one first",
     [](const auto& m) { return Replaced(readBytes(m), "FileCRC=", "FileCRC=00000001\r\nFileCRC="); }, false},
    {"a CRC key in other letter case, its line counted in the CRC",
     [](const auto& m) { return Replaced(readBytes(m), "FileCRC=", "filecrc="); }, false},
    {"a stored CRC of zero: not checked",
     [](const auto& m) { return WithStoredCRC(Replaced(readBytes(m), "ID=", "ID=x"), "00000000"); }, true},
    {"a line longer than 65536 bytes under a valid CRC",
     [](const auto& m) {
         // Resealed after a 70000-byte Note line is added, so the stored CRC matches what a save
         // writes.
         return Sealed(Replaced(readBytes(m), "[PATIENT DATA]\r\n",
                                "[PATIENT DATA]\r\nNote=" + std::string(70000, 'x') + "\r\n"));
     },
     true},
    {"a line longer than 65536 bytes whose CRC counts all of it",
     [](const auto& m) {
         const std::string bytes = Replaced(readBytes(m), "[PATIENT DATA]\r\n",
                                            "[PATIENT DATA]\r\nNote=" + std::string(70000, 'x') + "\r\n");
         // Lines that hold "FileCRC=" are left out of the count; a CRC over the rest that takes in
         // the whole long line is for the full open to judge.
         std::string counted;
         for (const std::string_view line : Lines(bytes))
             if (line.find("FileCRC=") == std::string_view::npos) counted += line;
         return WithStoredCRC(bytes, Format("%8.8x", {Crc32(counted)}));
     },
     false},
    {"an encrypted empty text",
     [](const auto&) { return Study("Signature=Format 2\r\n", "Name=09$*@+~\r\n", Test(1, Count(1))); },
     true},
};

// The test keys are installed before every test; TempDir gives each test its own folder.
class StudyFactsTable : public ::testing::Test {
protected:
    void SetUp() override { testsupport::InstallTestKeys(); }
    testsupport::TempDir dir;
};

TEST_F(StudyFactsTable, TheLightReadGivesWhatTheFullOpenGivesOrLeavesTheFileToIt) {
    // A two-test study whose bytes the CRC cases start from.
    const std::string made = browsertest::MakeStudy(dir.file("made.qvp"), "Doe, Jane", "J-1", 2);
    // One study object and one decrypter serve every case in turn.
    TQuelvinProFile study;
    study.SetWriteGuard({});
    FieldDecrypter decrypter;
    for (const FactsCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same case.qvp.
        const std::string path = dir.write("case.qvp", c.bytes(made));
        const PatientFileFacts full = FullStudyFacts(study, path);
        const std::optional<PatientFileFacts> light = LightStudyFacts(readBytes(path), decrypter);
        // On failure, the full open's facts are printed beside the mismatch.
        EXPECT_EQ(light.has_value(), c.lightAnswers) << Describe(full);
        if (light) {
            // When the light read answers, each shown field must equal the full open's.
            EXPECT_EQ(Describe(*light), Describe(full));
        }
        // Reading leaves the file as it was.
        EXPECT_EQ(readBytes(path), c.bytes(made));
    }
}

TEST_F(StudyFactsTable, PersonalTextsReadWithTheKeysInForceAtEachFile) {
    const std::string path = browsertest::MakeStudy(dir.file("made.qvp"), "Doe, Jane", "J-1", 1);
    TQuelvinProFile study;
    FieldDecrypter decrypter;
    const auto compare = [&](const char* what) {
        SCOPED_TRACE(what);
        const PatientFileFacts full = FullStudyFacts(study, path);
        const std::optional<PatientFileFacts> light = LightStudyFacts(readBytes(path), decrypter);
        // When the full open reads no data, the light read must not answer; when it does read
        // data, the light read may still decline.
        if (!full.DataRead) {
            EXPECT_FALSE(light.has_value());
        } else if (light) {
            EXPECT_EQ(Describe(*light), Describe(full));
        }
        // The name the light read gave, or "(none)" when it declined.
        return light ? light->Name : std::string("(none)");
    };
    EXPECT_EQ(compare("the keys it was written with"), "Doe, Jane");
    // Under other keys the stored texts no longer give the written name, whether the light read
    // declines or returns something else.
    quelvin::SetBuiltInKeys({"vwxyz", "abcd", "abcdefghijklm01"});
    EXPECT_NE(compare("other keys"), "Doe, Jane");
    // With the original keys back, the name reads right again, so nothing read under the other
    // keys is kept.
    testsupport::InstallTestKeys();
    EXPECT_EQ(compare("its keys again"), "Doe, Jane");
}

TEST_F(StudyFactsTable, TheFullOpenNamesWhatFailed) {
    const std::string made = browsertest::MakeStudy(dir.file("made.qvp"), "Doe, Jane", "J-1", 1);
    const std::string path = dir.write("damaged.qvp", WithCRCChanged(made));
    TQuelvinProFile study;
    std::string failure;
    // The failure string is filled with the reason the open failed.
    const PatientFileFacts facts = FullStudyFacts(study, path, &failure);
    EXPECT_FALSE(facts.Opened);
    EXPECT_NE(failure.find("CRC"), std::string::npos) << failure;
    // A failed full open leaves the study closed.
    EXPECT_FALSE(study.IsOpen());
}

}  // namespace studyfactstest
