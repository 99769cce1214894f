/*
 * Tests TQuelvinFile, the reader of the older text study file, and its helper SplitLabelledLine.
 * Load reads a signature line, four labelled header lines, 60 numbered fields and then
 * tab-separated record lines, which it parses into TOldFileBPRec. The number of records comes from
 * header fields. Each malformed part raises an Exception with its own message. When OnError is
 * set, Load instead reports the line and the stage and returns, except for a missing file. The
 * tests build files with oldfile::Content and change single lines to reach each case.
 */
#include "core/ini/AtomicFile.h"
#include "core/studyfile/QuelvinFile.h"

#include "OldFileTesting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

using namespace quelvin;
using testsupport::TempDir;

namespace {

class OldFileReader : public ::testing::Test {
protected:
    // Load uses the library's own signatures, so a file whose first line is not one of them fails.
    TQuelvinFile load(const std::string& bytes) {
        TQuelvinFile f;
        f.Signatures = TQuelvinFile::LibrarySignatures();
        f.FileName = dir.write("old.qzw", bytes);
        f.Load();
        return f;
    }
    // The message of the exception Load raises.
    std::string failure(const std::string& bytes) {
        try {
            load(bytes);
        } catch (const Exception& e) {
            return e.Message();
        }
        // A load that succeeds yields this text, so a case that should have failed shows up as a
        // mismatch.
        return "(no failure)";
    }
    static oldfile::Content twoReadings() {
        oldfile::Content s;
        s.records = {oldfile::reading(1, 120, 80, 70, 10, 30, 12, 1),
                     oldfile::reading(2, 121, 81, 71, 11, 0, 12, 1)};
        s.countRecords();
        return s;
    }
    TempDir dir;
};

TEST(SplitLabelledLine, SplitsValueNumberAndLabel) {
    std::string value, label;
    int32_t number = -1;
    // The value is the text before the TAB and the number is its integer. The label starts two
    // characters after the TAB, skipping ": ".
    EXPECT_TRUE(SplitLabelledLine("42\t: cycle_no", value, number, label));
    EXPECT_EQ(value, "42");
    EXPECT_EQ(number, 42);
    EXPECT_EQ(label, "cycle_no");

    // Any two characters are skipped, and a value that is not an integer gives 0.
    EXPECT_TRUE(SplitLabelledLine("abc\txxmaxprs", value, number, label));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(label, "maxprs");

    EXPECT_TRUE(SplitLabelledLine("7\tx", value, number, label));  // too short for a label
    EXPECT_EQ(label, "");
    // Labels are cut to 100 characters.
    EXPECT_TRUE(SplitLabelledLine("1\t: " + std::string(150, 'L'), value, number, label));
    EXPECT_EQ(label.size(), 100u);

    // Without a TAB the call fails and clears all three outputs.
    EXPECT_FALSE(SplitLabelledLine("no tab here", value, number, label));
    EXPECT_EQ(value, "");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(label, "");
}

TEST(OldFileSignatures, ComeFromTheLinesOfATextOrTheLibrarysPair) {
    TQuelvinFile f;
    // Lines split at CRLF or at a lone LF, empty lines are dropped, and a trailing space stays
    // part of the signature.
    f.SetSignatureLines("Quelvin 1.7\r\n\r\nQuelvin 1.7x\nQuelvin 1.6 \r\n");
    EXPECT_EQ(f.Signatures, (std::vector<std::string>{"Quelvin 1.7", "Quelvin 1.7x", "Quelvin 1.6 "}));
    // FindSignature compares with case, returns the index and stores the match in Signature.
    EXPECT_EQ(f.FindSignature("Quelvin 1.7x"), 1);
    EXPECT_EQ(f.Signature, "Quelvin 1.7x");
    EXPECT_EQ(f.FindSignature(""), -1);
    EXPECT_EQ(f.FindSignature("quelvin 1.7"), -1);
    EXPECT_EQ(TQuelvinFile::LibrarySignatures(), (std::vector<std::string>{"Quelvin 1.7", "Quelvin 1.7x"}));
}

TEST_F(OldFileReader, ReadsHeaderTextsNumbersAndRecords) {
    oldfile::Content s = twoReadings();
    s.set(TQuelvinFile::MaxPrs, 300);             // low 8 bits: 44
    s.numbers[TQuelvinFile::SiteId - 1] = "abc";  // no integer: 0
    s.set(TQuelvinFile::ReportOn, -1);            // 255
    // Record fields in order: number, flags, sys, dia, HR, error bits and condition in hexadecimal
    // (1F is 31, A is 10), hour, minute, month, day, code and comment.
    s.records[1] = "2\t5\t121\t81\t71\t1F\tA\t11\t0\t12\t1\t3\tcuff loose";
    const TQuelvinFile f = load(oldfile::text(s));
    EXPECT_EQ(f.Signature, "Quelvin 1.7");
    EXPECT_EQ(f.PatientName, "Doe, Jane");
    EXPECT_EQ(f.Date, "12/01/2004");
    EXPECT_EQ(f.PatientID, "ID-42");
    EXPECT_EQ(f.Telephone, "555-0100");
    EXPECT_EQ(f.GetField(TQuelvinFile::MaxPrs), 44);
    EXPECT_EQ(f.GetField(TQuelvinFile::SiteId), 0);
    EXPECT_EQ(f.GetField(TQuelvinFile::ReportOn), 255);
    // Records are numbered from 1, and asking for one past the count throws.
    ASSERT_EQ(f.GetRecordCount(), 2);
    const TOldFileBPRec& r = f.GetRecord(2);
    EXPECT_EQ(r.RecordNumber, 2);
    EXPECT_EQ(r.Flags, 5);
    EXPECT_EQ(r.Sys, 121);
    EXPECT_EQ(r.ErrorBits, 31);  // hexadecimal
    EXPECT_EQ(r.Condition, 10);
    EXPECT_EQ(r.Hour, 11);
    EXPECT_EQ(r.Month, 12);
    EXPECT_EQ(r.Code, 3);
    EXPECT_EQ(r.Comment, "cuff loose");
    EXPECT_EQ(f.GetRecord(1).Comment, "");
    EXPECT_THROW(f.GetRecord(3), Exception);
}

TEST_F(OldFileReader, AcceptsLoneLineFeedsAndRunsOfTabs) {
    oldfile::Content s = twoReadings();
    s.records[0] = "1\t\t0\t120\t80\t70\t0\t0\t10\t30\t12\t1\t0";  // a run of TABs is one separator
    std::string text;
    // Every line ends in a lone LF instead of CRLF.
    for (const std::string& line : oldfile::lines(s)) text += line + "\n";
    const TQuelvinFile f = load(text);
    EXPECT_EQ(f.GetRecord(1).Sys, 120);
    EXPECT_EQ(f.PatientName, "Doe, Jane");
}

TEST_F(OldFileReader, CountsPagesOfRecordsOnlyForTheFirstGeneration) {
    oldfile::Content s;
    // With cycle_no 4 and tpar_on 1, AmuType 3 counts 4 + 256 × 1 = 260 records. AmuType 1 counts
    // only cycle_no, so 4 records are read and the remaining lines raise no failure.
    s.set(TQuelvinFile::CycleNo, 4).set(TQuelvinFile::TparOn, 1);
    for (int i = 1; i <= 260; ++i) s.records.push_back(oldfile::reading(i, 120, 80, 70, 10, 0, 1, 1));
    s.set(TQuelvinFile::AmuType, 3);
    EXPECT_EQ(load(oldfile::text(s)).GetRecordCount(), 260);
    s.set(TQuelvinFile::AmuType, 1);
    EXPECT_EQ(load(oldfile::text(s)).GetRecordCount(), 4);
}

TEST_F(OldFileReader, CommentsAreCutAndTwoTrailingTabsGiveAnEmptyOne) {
    oldfile::Content s = twoReadings();
    // The 30-character comment is cut to its first 26 characters.
    s.records[0] = oldfile::reading(1, 120, 80, 70, 10, 30, 12, 1, "abcdefghijklmnopqrstuvwxyz0123");
    // Two extra TABs after the last field give an empty comment, and code 0 is expected.
    s.records[1] = oldfile::reading(2, 121, 81, 71, 11, 0, 12, 1) + "\t\t";
    const TQuelvinFile f = load(oldfile::text(s));
    EXPECT_EQ(f.GetRecord(1).Comment, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(f.GetRecord(2).Comment, "");
    EXPECT_EQ(f.GetRecord(2).Code, 0);
}

TEST_F(OldFileReader, EachFailureHasItsOwnText) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> change;
        std::string message;
    };
    // Line layout the cases rely on: 0 is the signature, 1 to 4 are name, date, ID and telephone,
    // 5 onward are the numbered fields (5 + 28 is maxprs, field 29), and 66 is the second record.
    const std::vector<Case> cases = {
        {"signature differing by case", [](auto& l) { l[0] = "QUELVIN 1.7"; }, "Invalid signature"},
        {"patient name label", [](auto& l) { l[1] = oldfile::labelled("x", "Patient Name"); },
         "Invalid patient name"},
        {"date label", [](auto& l) { l[2] = oldfile::labelled("x", "Data"); }, "Invalid date"},
        {"patient ID label", [](auto& l) { l[3] = oldfile::labelled("x", "ID"); }, "Invalid patient ID"},
        {"telephone label", [](auto& l) { l[4] = oldfile::labelled("x", "Phone"); }, "Invalid telephone"},
        {"name without TAB", [](auto& l) { l[1] = "Doe Patient name"; }, "Invalid patient name"},
        {"numeric line without TAB", [](auto& l) { l[5 + 28] = "44 maxprs"; },
         "Invalid numeric field: maxprs"},
        {"numeric label out of order", [](auto& l) { std::swap(l[5], l[6]); },
         "Invalid numeric field: amu_sw_ver"},
        {"record of 11 fields", [](auto& l) { l[66] = "2\t0\t120\t80\t70\t0\t0\t10\t30\t12\t1"; },
         "Invalid record"},
        {"record of 14 fields",
         [](auto& l) { l[66] = oldfile::reading(2, 1, 1, 1, 1, 1, 1, 1, "c") + "\tx"; }, "Invalid record"},
        {"missing record line", [](auto& l) { l.pop_back(); }, "Invalid record"},
        {"record field no number",
         [](auto& l) { l[66] = oldfile::reading(2, 1, 1, 1, 1, 1, 1, 1, nullptr, "XZ"); },
         "'$XZ' is not a valid integer value"},
    };
    // Each case starts from a fresh valid file and changes one thing.
    for (const Case& c : cases) {
        std::vector<std::string> lines = oldfile::lines(twoReadings());
        c.change(lines);
        EXPECT_EQ(failure(oldfile::join(lines)), c.message) << c.what;
    }
}

TEST_F(OldFileReader, OnErrorTakesTheFailureWithItsLineAndStage) {
    std::vector<std::string> lines = oldfile::lines(twoReadings());
    lines[66] = "2\tbad";
    std::vector<std::pair<int, std::string>> reports;
    TQuelvinFile f;
    f.Signatures = {oldfile::Signature};
    f.FileName = dir.write("old.qzw", oldfile::join(lines));
    f.OnError = [&](int line, const std::string& message) { reports.emplace_back(line, message); };
    // With OnError set, Load reports the line number, counted from 1, and the stage, and returns
    // instead of throwing.
    EXPECT_NO_THROW(f.Load());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(67, std::string("BP record")));
    EXPECT_EQ(f.GetRecord(1).Sys, 120);  // what was read before stays

    lines[3] = "no tab";
    f.FileName = dir.write("old.qzw", oldfile::join(lines));
    f.Load();
    EXPECT_EQ(reports.back(), std::make_pair(4, std::string("Invalid patient ID")));
    // Nothing of the earlier load is left to import.
    EXPECT_EQ(f.GetRecordCount(), 0);
    EXPECT_EQ(f.PatientName, "Doe, Jane");
}

TEST_F(OldFileReader, RefusesMoreRecordsThanTheReaderHolds) {
    oldfile::Content s;
    // 1561 = 25 + 256 × 6 records.
    s.set(TQuelvinFile::AmuType, 3)
        .set(TQuelvinFile::CycleNo, 1561 % 256)
        .set(TQuelvinFile::TparOn, 1561 / 256);
    EXPECT_EQ(failure(oldfile::text(s)), "Invalid record");

    std::vector<std::pair<int, std::string>> reports;
    TQuelvinFile f;
    f.Signatures = {oldfile::Signature};
    f.FileName = dir.write("big.qzw", oldfile::text(s));
    f.OnError = [&](int line, const std::string& message) { reports.emplace_back(line, message); };
    f.Load();
    EXPECT_EQ(reports.at(0).second, "BP record");
    EXPECT_THROW(f.GetRecord(1), Exception);  // nothing was allocated
}

TEST_F(OldFileReader, AMissingFileRaisesEvenWithOnError) {
    TQuelvinFile f;
    f.FileName = dir.file("none.qzw");
    f.OnError = [](int, const std::string&) {};
    // A file that cannot be read is not handed to OnError.
    EXPECT_THROW(f.Load(), EFileReadError);
}

}  // namespace
