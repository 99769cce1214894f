// The browser's folder scan on real files in a temporary folder: encrypted copies, older files, conversions,
// damaged files and leases held by a forked child, with the prompts scripted and the progress recorded.
#include "clinic/browser/FolderScanner.h"

#include "clinic/study/StudyAccess.h"
#include "core/crypto/QuelEncoder.h"
#include "core/ini/IniDocument.h"
#include "core/runtime/Log.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/PatientFileList.h"
#include "core/studyfile/QuelvinProFile.h"

#include "clinic/browser/BrowserStudies.h"
#include "clinic/study/StudyAccessReset.h"
#include "core/studyfile/OldFileTesting.h"
#include "support/LeaseHeldElsewhere.h"
#include "support/StudyBuilder.h"
#include "support/StudyTags.h"
#include "support/TempDir.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace quelvin;
using testsupport::readBytes;

namespace {

// The answers the conversion prompt can give: the tests script kYes to have the scan convert the
// first-format files and kNo to leave them as they are.
constexpr int kYes = 6;
constexpr int kNo = 7;

// Turns each progress call into one string so a test can compare the whole sequence; Step keeps
// only the file name, so "step 1 f.qvp" does not depend on the temporary folder's path.
class ProgressRecorder : public ScanProgress {
public:
    std::vector<std::string> Events;
    void Begin(int position, int maximum, int minimum) override {
        Events.push_back("begin " + std::to_string(position) + " " + std::to_string(maximum) + " " +
                         std::to_string(minimum));
    }
    void Step(int position, const std::string& text) override {
        Events.push_back("step " + std::to_string(position) + " " +
                         std::filesystem::path(text).filename().string());
    }
    void End() override { Events.push_back("end"); }
};

// Each test gets a fresh temporary folder "patients/" with scripted key and conversion prompts, a
// log file of its own and a recorder for the scan's progress; what the prompts were asked is kept
// in KeyPrompts and Questions.
class FolderScan : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InstallTestKeys();
        TheStudyAccess().InstallGuards();
        // The scanner takes its file patterns, extensions and prompt texts through this source; a
        // number not in the map gives an empty string.
        SetResourceTextSource([](int n) -> std::string {
            static const std::map<int, std::string> texts = {{176, "*.qvp;*.enc;*.qzw"},
                                                             {177, "Quelvin 1.7\r\nQuelvin 1.7x"},
                                                             {178, ".qvp"},
                                                             {179, ".enc"},
                                                             {180, ".qzw"},
                                                             {183, ".imported"},
                                                             {184, "Key for %s"},
                                                             {185, "%d-%s"},
                                                             {409, "Convert the files in %s?"}};
            const auto found = texts.find(n);
            return found == texts.end() ? std::string() : found->second;
        });
        // The trailing slash lets the helpers and the expected texts build paths as folder + name.
        folder = dir.file("patients") + "/";
        std::filesystem::create_directories(folder);
        // Log lines go to this test's own file so LogLines can count them; TearDown removes it
        // again before the member is destroyed.
        InstallProgramLog(&log);
        scanner.Progress = &progress;
        // Records the prompted file's name and the offered default key, e.g. "b.qvp.enc []". The
        // first 8 characters are dropped because the prompt text starts with "Key for ", which is
        // 8 characters long.
        scanner.Prompts.AskKey = [this](const std::string& prompt, std::string& key) {
            KeyPrompts.push_back(std::filesystem::path(prompt.substr(8)).filename().string() + " [" + key +
                                 "]");
            // An empty queue or a nullopt entry cancels the prompt. A nullopt entry is popped, so
            // the next prompt takes the entry after it.
            if (Keys.empty() || !Keys.front()) {
                if (!Keys.empty()) Keys.pop_front();
                return false;
            }
            key = *Keys.front();
            Keys.pop_front();
            return true;
        };
        // Records each question and returns the next scripted answer, or 2 once the script is used
        // up.
        scanner.Prompts.AskConvert = [this](const std::string& question) {
            Questions.push_back(question);
            if (Answers.empty()) return 2;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }
    // Resets the shared study access and the text source so that no lease, guard or text outlives
    // this test.
    void TearDown() override {
        InstallProgramLog(nullptr);
        testsupport::ResetStudyAccess();
        SetResourceTextSource({});
    }

    // Builds a format-2 study in the folder whose ID is "ID " plus the patient's name, with one
    // test by default.
    std::string MakeStudy(const std::string& name, const std::string& patient, int tests = 1) {
        return browsertest::MakeStudy(folder + name, patient, "ID " + patient, tests);
    }
    // A study file of the first format, written as that format stands: plain texts, no CRC.
    std::string MakeFormat1(const std::string& name, const std::string& patient) {
        // The same tag ends both the count line and the reading line, as a first-format file
        // carries them.
        const std::string tag = testsupport::Tag(1);
        return dir.write("patients/" + name,
                         "[QUELVIN PRO]\r\nSignature=Format 1\r\n[PATIENT DATA]\r\nName=" + patient +
                             "\r\nID=F1\r\n[TEST 1]\r\nCount=1" + tag +
                             "\r\n1=007850465D0A1E060F050000000052" + tag + "\r\n");
    }
    // Writes an encrypted copy of `source` into the folder. With includeKey the key travels inside
    // the copy and the scan needs no prompt (CopyWithItsKey…); without it the scan asks for the
    // key (KeyPrompts…).
    std::string MakeCopy(const std::string& source, const std::string& copyName, const std::string& key,
                         bool includeKey) {
        TQuelEncoder encoder;
        encoder.Key = key;
        encoder.IncludeKey = includeKey;
        encoder.EncryptFile(source, folder + copyName);
        return folder + copyName;
    }
    std::string MakeOldFile(const std::string& name) {
        // An older file with two readings; countRecords fills in the count the text announces.
        oldfile::Content content;
        content.name = "Old, Olga";
        content.records = {oldfile::reading(1, 120, 80, 70, 8, 0, 6, 1),
                           oldfile::reading(2, 121, 81, 71, 9, 0, 6, 1)};
        content.countRecords();
        return dir.write("patients/" + name, oldfile::text(content));
    }

    // One string per row: the file name, " *" for a file that is not format 2, " held" for one
    // that is not free, then the name and the number of tests, e.g. "old.qvp * Old, Olga 1".
    std::vector<std::string> Scan() {
        std::vector<std::string> listed;
        for (const FolderRow& row : scanner.Scan(folder))
            listed.push_back(row.FileName + (row.Format2 ? "" : " *") + (row.Free ? "" : " held") + " " +
                             row.Name + " " + std::to_string(row.Tests));
        return listed;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + name); }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream in(readBytes(log.FileName()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Sorted because the directory iteration order is unspecified.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in declaration order, so dir exists before log takes its path from it.
    testsupport::TempDir dir;
    std::string folder;
    TLog log{dir.file("quellog.txt")};
    ProgressRecorder progress;
    // The scanner works on the program-wide study access, the same one the tests reset and claim
    // through.
    FolderScanner scanner{TheStudyAccess()};
    // nullopt stands for a cancelled key prompt.
    std::deque<std::optional<std::string>> Keys;
    std::vector<std::string> KeyPrompts;
    std::deque<int> Answers;
    std::vector<std::string> Questions;
};

TEST_F(FolderScan, CopyWithItsKeyIsDecryptedBesideItsStudyAndDeleted) {
    const std::string a = MakeStudy("a.qvp", "Ann");
    MakeCopy(a, "a.qvp.enc", "k", true);
    // a.qvp is taken, so the decrypted copy is written beside it as "2-a.qvp", and the .enc file
    // is gone afterwards.
    EXPECT_EQ(Scan(), (std::vector<std::string>{"a.qvp Ann 1", "2-a.qvp Ann 1"}));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"2-a.qvp", "a.qvp"}));
    EXPECT_EQ(readBytes(folder + "2-a.qvp"), readBytes(a));
    EXPECT_TRUE(KeyPrompts.empty());
    EXPECT_EQ(scanner.LastCopyKey(), "") << "a key read from the copy is no key the user typed";
}

TEST_F(FolderScan, KeyPromptsTakeOnlyWhatTheUserTyped) {
    std::filesystem::create_directories(dir.file("sources"));
    const std::string b = MakeStudy("b.qvp", "Bob");
    const std::string c = MakeStudy("c.qvp", "Cyd");
    // The sources leave the folder, so the scan finds only the encrypted copies there.
    std::filesystem::rename(b, dir.file("sources/b.qvp"));
    std::filesystem::rename(c, dir.file("sources/c.qvp"));
    const std::string bCopy = MakeCopy(dir.file("sources/b.qvp"), "b.qvp.enc", "secret", false);
    const std::string cCopy = MakeCopy(dir.file("sources/c.qvp"), "c.qvp.enc", "other", false);
    const std::string cBytes = readBytes(cCopy);

    // b with its key; c cancelled: kept, nothing listed for it.
    Keys = {std::string("secret"), std::nullopt};
    EXPECT_EQ(Scan(), std::vector<std::string>{"b.qvp Bob 1"});
    // The second prompt offers "secret" as its default, the key typed at the first one.
    EXPECT_EQ(KeyPrompts, (std::vector<std::string>{"b.qvp.enc []", "c.qvp.enc [secret]"}));
    // The copy that was decrypted is deleted, while the cancelled one keeps its exact bytes.
    EXPECT_FALSE(Exists("b.qvp.enc"));
    EXPECT_EQ(readBytes(cCopy), cBytes);
    EXPECT_EQ(scanner.LastCopyKey(), "secret");

    // The next scan asks again, the last key typed as default; a wrong key writes nothing and keeps the copy.
    KeyPrompts.clear();
    // Only c's copy is still left, so this scan prompts once, and the wrong key is consumed.
    Keys = {std::string("nope")};
    EXPECT_EQ(Scan(), std::vector<std::string>{"b.qvp Bob 1"});
    EXPECT_EQ(KeyPrompts, std::vector<std::string>{"c.qvp.enc [secret]"});
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"b.qvp", "c.qvp.enc"}));
    EXPECT_EQ(readBytes(cCopy), cBytes);
    // The last key typed is remembered even when it was wrong.
    EXPECT_EQ(scanner.LastCopyKey(), "nope");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("c.qvp.enc"), std::string::npos);
    EXPECT_EQ(lines[0].find("nope"), std::string::npos) << "no key is ever logged";
}

TEST_F(FolderScan, OlderFileIsImportedOnceAndRenamed) {
    const std::string old = MakeOldFile("old.qzw");
    const std::string oldBytes = readBytes(old);
    // The older file becomes old.qvp, listed as not format 2, and the source is kept under the
    // ".imported" name with its bytes intact.
    EXPECT_EQ(Scan(), std::vector<std::string>{"old.qvp * Old, Olga 1"});
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"old.qvp", "old.qzw.imported"}));
    EXPECT_EQ(readBytes(folder + "old.qzw.imported"), oldBytes);
    const std::string imported = readBytes(folder + "old.qvp");
    // A second scan finds no ".qzw" file any more, so nothing is imported again and old.qvp keeps
    // its bytes.
    EXPECT_EQ(Scan(), std::vector<std::string>{"old.qvp * Old, Olga 1"});
    EXPECT_EQ(readBytes(folder + "old.qvp"), imported);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"old.qvp", "old.qzw.imported"}));
}

TEST_F(FolderScan, OlderFileWhoseImportOrRenameFailsLeavesNoStudyBehind) {
    // An import that fails (no readings), and one that cannot be renamed (the new name is taken).
    const std::string empty = dir.write("patients/empty.qzw", oldfile::text(oldfile::Content()));
    const std::string old = MakeOldFile("old.qzw");
    // A folder with the rename's target name makes the rename of old.qzw fail.
    std::filesystem::create_directories(folder + "old.qzw.imported");
    const std::string emptyBytes = readBytes(empty);
    const std::string oldBytes = readBytes(old);
    // Two scans show that a failure is not left half done: each scan lists nothing, writes no
    // old.qvp and leaves both sources byte for byte.
    for (int scan = 0; scan < 2; ++scan) {
        EXPECT_TRUE(Scan().empty());
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"empty.qzw", "old.qzw", "old.qzw.imported"}));
        EXPECT_EQ(readBytes(empty), emptyBytes);
        EXPECT_EQ(readBytes(old), oldBytes);
    }
    const std::vector<std::string> lines = LogLines();
    // Two lines per scan over the two scans; the second line names both the rename target and the
    // study that was not kept.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find("old.qzw.imported"), std::string::npos);
    EXPECT_NE(lines[1].find("old.qvp"), std::string::npos);
}

TEST_F(FolderScan, OnlyReadableStudiesWithTestsAreListedAndNothingIsRepaired) {
    MakeStudy("none.qvp", "Nil", 0);
    dir.write("patients/readme.qvp", "not a study\r\n");
    dir.write("patients/notes.txt", "text\r\n");
    const std::string damaged = MakeStudy("damaged.qvp", "Dan");
    std::string bytes = readBytes(damaged);
    const std::size_t crc = bytes.find("FileCRC=");
    ASSERT_NE(crc, std::string::npos);
    // Flips the CRC's first digit: '1' becomes '2' and any other digit becomes '1', so the stored
    // value always differs from the true one.
    bytes[crc + 8] = bytes[crc + 8] == '1' ? '2' : '1';
    dir.write("patients/damaged.qvp", bytes);
    MakeStudy("B.QVP", "Bea");
    MakeStudy("a.qvp", "Ann");
    dir.write("patients/.a_qvp-Ab12Cd", "[QUELVIN PRO]\r\n");
    MakeStudy(".hidden.qvp", "Hid");
    std::map<std::string, std::string> before;
    for (const std::string& name : FolderNames()) before[name] = readBytes(folder + name);

    // Of all these files only a.qvp and B.QVP are listed. The test with no tests, the non-study,
    // the other extension, the damaged file and both dot-files are left out. The upper-case
    // extension counts, and the order ignores case.
    EXPECT_EQ(Scan(), (std::vector<std::string>{"a.qvp Ann 1", "B.QVP Bea 1"}));
    // Every file, listed or not, keeps its bytes, and the folder keeps its count of files, so the
    // scan repairs and adds nothing.
    for (const auto& [name, content] : before) EXPECT_EQ(readBytes(folder + name), content) << name;
    EXPECT_EQ(FolderNames().size(), before.size());
    // The scan also points the program's patient index at the scanned folder.
    EXPECT_EQ(PatientFileList().Folder, folder);
}

TEST_F(FolderScan, RowsShowAFileHeldElsewhereByAnyOfItsNames) {
    const std::string elsewhere = dir.file("elsewhere") + "/";
    std::filesystem::create_directories(elsewhere);
    MakeStudy("free.qvp", "Fay");
    const std::string held = MakeStudy("held.qvp", "Hal");
    MakeStudy("stale.qvp", "Sta");
    // An empty lease file that no process holds: stale.qvp is still listed as free.
    dir.write("patients/stale.qvp.lease", "");  // left by a program that ended without freeing it
    const std::string target = browsertest::MakeStudy(elsewhere + "target.qvp", "Lin", "ID Lin", 1);
    // The symlink and the hard link reach files outside the folder that are held there under their
    // other names.
    std::filesystem::create_symlink(target, folder + "linked.qvp");
    const std::string other = browsertest::MakeStudy(elsewhere + "other.qvp", "Sec", "ID Sec", 1);
    std::filesystem::create_hard_link(other, folder + "second.qvp");
    const testsupport::LeaseHeldElsewhere heldByName(held);
    const testsupport::LeaseHeldElsewhere heldByLink(target);
    const testsupport::LeaseHeldElsewhere heldByOtherName(other);
    // Held, then moved into the folder: the lock file stays where the file was, the edit lock goes with it.
    const std::string moved = browsertest::MakeStudy(elsewhere + "moved.qvp", "Mov", "ID Mov", 1);
    const testsupport::LeaseHeldElsewhere heldThenMoved(moved);
    std::filesystem::rename(moved, folder + "moved.qvp");
    // Held, and its lock file deleted by someone else: the edit lock still holds the file.
    const std::string unmarked = MakeStudy("unmarked.qvp", "Unm");
    const testsupport::LeaseHeldElsewhere heldUnmarked(unmarked);
    std::filesystem::remove(unmarked + ".lease");
    ASSERT_TRUE(heldByName.Held() && heldByLink.Held() && heldByOtherName.Held() && heldThenMoved.Held() &&
                heldUnmarked.Held());

    // Rows are held whichever name the holder used, and only the stale file and free.qvp are free.
    EXPECT_EQ(Scan(),
              (std::vector<std::string>{"free.qvp Fay 1", "held.qvp held Hal 1", "linked.qvp held Lin 1",
                                        "moved.qvp held Mov 1", "second.qvp held Sec 1", "stale.qvp Sta 1",
                                        "unmarked.qvp held Unm 1"}));
    // Each row says what a claim of the file says.
    for (const FolderRow& row : scanner.Scan(folder))
        EXPECT_EQ(row.Free, TheStudyAccess().Claim(row.Path).Valid()) << row.FileName;
}

TEST_F(FolderScan, TheIndexTheScanLeavesIsTheOneThatReadsEveryFile) {
    MakeStudy("a.qvp", "Ann", 2);
    MakeStudy("none.qvp", "Nil", 0);
    MakeFormat1("f.qvp", "Fay");
    dir.write("patients/readme.qvp", "not a study\r\n");
    // A first-format file whose test has a count line but no reading lines.
    dir.write("patients/count.qvp", "[QUELVIN PRO]\r\nSignature=Format 1\r\n[TEST 1]\r\nCount=5[0002]\r\n");
    const std::string damaged = MakeStudy("damaged.qvp", "Dan");
    std::string bytes = readBytes(damaged);
    const std::size_t crc = bytes.find("FileCRC=") + 8;
    bytes[crc] = bytes[crc] == '1' ? '2' : '1';
    dir.write("patients/damaged.qvp", bytes);
    MakeStudy(".hidden.qvp", "Hid");
    // kNo keeps f.qvp in the first format, so the index must read it as it stands.
    Answers = {kNo};

    EXPECT_EQ(Scan(), (std::vector<std::string>{"a.qvp Ann 2", "f.qvp * Fay 1"}));
    // A fresh index read from the folder; the index the scan left must match it field by field.
    TPatientFileList reread;
    reread.SetFolder(folder);
    const TPatientFileList& index = PatientFileList();
    EXPECT_EQ(index.FileNames, reread.FileNames);
    EXPECT_EQ(index.Names, reread.Names);
    EXPECT_EQ(index.IDs, reread.IDs);
    EXPECT_EQ(index.TestCounts, reread.TestCounts);
    EXPECT_EQ(index.BadFiles, reread.BadFiles);
    // Only the files that look like studies but fail to read count as bad. The file with no tests
    // and the non-study are not bad files.
    EXPECT_EQ(index.BadFiles, (std::vector<std::string>{"count.qvp", "damaged.qvp"}));
}

TEST_F(FolderScan, ConversionAnsweredNoLeavesFilesAsTheyWere) {
    const std::string f = MakeFormat1("f.qvp", "Fay");
    const std::string bytes = readBytes(f);
    Answers = {kNo};
    EXPECT_EQ(Scan(), std::vector<std::string>{"f.qvp * Fay 1"});
    EXPECT_EQ(readBytes(f), bytes);
    // One question for the whole folder, with its path filled in.
    EXPECT_EQ(Questions, std::vector<std::string>{"Convert the files in " + folder + "?"});
    // With the answer no, no progress range is opened at all.
    EXPECT_TRUE(progress.Events.empty());
}

TEST_F(FolderScan, ConversionAnsweredYesConvertsEachFileInOneCommit) {
    MakeStudy("a.qvp", "Ann");
    MakeFormat1("f.qvp", "Fay");
    MakeStudy("g.qvp", "Gus");
    MakeFormat1("h.qvp", "Hal");
    Answers = {kYes};
    // The counters are zeroed so that Commits counts only this scan's writes.
    IniDocument::ResetProcessCounters();
    EXPECT_EQ(Scan(), (std::vector<std::string>{"a.qvp Ann 1", "f.qvp Fay 1", "g.qvp Gus 1", "h.qvp Hal 1"}));
    // Two commits, one for each converted file (f and h); the format-2 files are not written.
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, 2u);
    EXPECT_EQ(Questions.size(), 1u);
    // Positions are indices in the folder's list of four names, so the range ends at 3. Steps come
    // only for the files that are converted: f at 1 and h at 3.
    EXPECT_EQ(progress.Events,
              (std::vector<std::string>{"begin 0 3 0", "step 1 f.qvp", "step 3 h.qvp", "end"}));
    TQuelvinProFile check;
    check.Open(folder + "h.qvp");
    EXPECT_TRUE(check.IsFormat2());
    EXPECT_EQ(check.GetPatientData().Name, "Hal");
}

TEST_F(FolderScan, FileHeldElsewhereIsNeverConverted) {
    const std::string held = MakeFormat1("held.qvp", "Hal");
    MakeFormat1("mine.qvp", "Max");
    const std::string bytes = readBytes(held);
    const testsupport::LeaseHeldElsewhere other(held);
    ASSERT_TRUE(other.Held());
    Answers = {kYes};
    // The held file is still listed, as first format and held, while mine.qvp is converted, so a
    // held file does not stop the others.
    EXPECT_EQ(Scan(), (std::vector<std::string>{"held.qvp * held Hal 1", "mine.qvp Max 1"}));
    EXPECT_EQ(readBytes(held), bytes);
}

TEST_F(FolderScan, OneNameAloneGivesAnEmptyProgressRange) {
    MakeFormat1("f.qvp", "Fay");
    Answers = {kYes};
    EXPECT_EQ(Scan(), std::vector<std::string>{"f.qvp Fay 1"});
    // With a single name the range is 0 to 0 and its only step is at 0.
    EXPECT_EQ(progress.Events, (std::vector<std::string>{"begin 0 0 0", "step 0 f.qvp", "end"}));
}

TEST_F(FolderScan, CopyOfADamagedStudyLeavesNoStudyBehind) {
    // The copy decrypts, but what it holds fails its CRC: kept, and no new file at any scan.
    std::filesystem::create_directories(dir.file("sources"));
    const std::string source = dir.file("sources/d.qvp");
    std::filesystem::rename(MakeStudy("d.qvp", "Dan"), source);
    std::string bytes = readBytes(source);
    const std::size_t crc = bytes.find("FileCRC=");
    ASSERT_NE(crc, std::string::npos);
    bytes[crc + 8] = bytes[crc + 8] == '1' ? '2' : '1';
    dir.write("sources/d.qvp", bytes);
    const std::string copy = MakeCopy(source, "d.qvp.enc", "k", true);
    const std::string copyBytes = readBytes(copy);
    // The copy is tried again at each scan, each try logs one line (two in all) and nothing is
    // written beside it.
    for (int scan = 0; scan < 2; ++scan) {
        EXPECT_TRUE(Scan().empty());
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"d.qvp.enc"});
        EXPECT_EQ(readBytes(copy), copyBytes);
    }
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("d.qvp.enc"), std::string::npos);
}

TEST_F(FolderScan, DamagedCopyHeaderIsLoggedShortly) {
    // A body of control bytes, and one of line breaks, before the "]": one short line each.
    for (const char filler : {'\x07', '\n'}) {
        // The log is removed on each pass, so the count of lines belongs to this filler alone.
        std::filesystem::remove(log.FileName());
        const std::string copy =
            dir.write("patients/x.qvp.enc",
                      "ABP Data File\r\n[" + std::string(10240, filler) + "]\r\n" + std::string(32, 'b'));
        const std::string bytes = readBytes(copy);
        EXPECT_TRUE(Scan().empty());
        EXPECT_EQ(readBytes(copy), bytes);
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 1u) << int(filler);
        EXPECT_NE(lines[0].find("x.qvp.enc"), std::string::npos);
        EXPECT_LE(lines[0].size(), 200u);
    }
}

TEST_F(FolderScan, MultiPickNeitherDecryptsNorListsCopies) {
    const std::string a = MakeStudy("a.qvp", "Ann");
    MakeCopy(a, "z.qvp.enc", "k", true);
    // In multi-pick mode copies stay encrypted and are left out of the rows.
    scanner.MultiPick = true;
    EXPECT_EQ(Scan(), std::vector<std::string>{"a.qvp Ann 1"});
    EXPECT_TRUE(Exists("z.qvp.enc"));
    EXPECT_FALSE(Exists("z.qvp"));
}

TEST_F(FolderScan, SplitterRunsOncePerFileAndShowing) {
    MakeStudy("a.qvp", "Ann", 2);
    std::vector<std::string> runs;
    int searches = 0;
    // Every search names a.qvp as the candidate file to split.
    scanner.Splitter.FindCandidate = [&](std::string& fileName) {
        ++searches;
        fileName = folder + "a.qvp";
        return true;
    };
    scanner.Splitter.Run = [&](const std::string& fileName) {
        runs.push_back(fileName);
        return true;
    };
    EXPECT_EQ(Scan(), std::vector<std::string>{"a.qvp Ann 2"});
    EXPECT_EQ(runs, std::vector<std::string>{folder + "a.qvp"});
    // The first scan searches twice but runs the splitter once, and logs one line that names the
    // file.
    EXPECT_EQ(searches, 2);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(folder + "a.qvp"), std::string::npos);

    Scan();
    EXPECT_EQ(runs.size(), 1u) << "not again in the same showing";
    // A new showing allows the splitter to run again.
    scanner.BeginShowing();
    Scan();
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(FolderScan, ListingChangesAreTheFolderOrItsFiles) {
    MakeStudy("a.qvp", "Ann");
    Scan();
    // A scan that just read a folder reports no change for it, and any other folder counts as
    // changed.
    EXPECT_FALSE(scanner.ListingChanged(folder));
    EXPECT_TRUE(scanner.ListingChanged(dir.file("elsewhere")));
    // A file the listing does not show is no change, while a new study is.
    dir.write("patients/notes.txt", "not listed");
    EXPECT_FALSE(scanner.ListingChanged(folder));
    MakeStudy("b.qvp", "Bob");
    EXPECT_TRUE(scanner.ListingChanged(folder));
}

TEST_F(FolderScan, AStopWhileTheSplitterSearchIsAskedRecordsNoListing) {
    MakeStudy("a.qvp", "Ann");
    bool stop = false;
    // The scan polls this flag; the search below sets it and answers that there is none.
    scanner.Stop = [&] { return stop; };
    // A search relayed to the window's thread answers "none" when the scan is stopped meanwhile.
    scanner.Splitter.FindCandidate = [&](std::string&) {
        stop = true;
        return false;
    };
    Scan();
    // The stopped scan keeps no listing, so the folder still reads as changed.
    EXPECT_TRUE(scanner.ListingChanged(folder)) << "the next activation must scan again";
}

// The scan on a thread of its own, as the browser runs it, while this thread (the window's) hands the
// program's lease from file to file: every file is listed, none is changed, and no lock is left behind.
// Under ThreadSanitizer this also shows that the scan's claims never read the current lease unguarded.
TEST_F(FolderScan, AScanOnAWorkerWhileTheLeaseChangesHandsListsEveryFileAndChangesNone) {
    // Forty files give the worker's claims and this thread's opens many chances to meet on the
    // same file.
    constexpr int kFiles = 40;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "p" + std::to_string(100 + i) + ".qvp";
        paths.push_back(MakeStudy(name, "Pat " + std::to_string(i)));
        names.push_back(name);
    }
    std::vector<std::string> before;
    for (const std::string& path : paths) before.push_back(readBytes(path));

    // Steps the scan hands to this thread, run here while the worker waits.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> steps;
    std::atomic<bool> finished{false};
    // Runs on the worker: it queues the step wrapped so that it sets `ran` under the mutex, then
    // blocks until this thread has run it. The wait's predicate covers wake-ups that come before
    // the step has run.
    scanner.OnOwnerThread = [&](const std::function<void()>& step) {
        bool ran = false;
        std::unique_lock lock(mutex);
        steps.push_back([&] {
            step();
            const std::lock_guard ranLock(mutex);
            ran = true;
        });
        changed.notify_all();
        changed.wait(lock, [&] { return ran; });
    };
    std::vector<FolderRow> rows;
    // The worker sets `finished` only after Scan has returned, and that ends the loop below.
    std::thread worker([&] {
        rows = scanner.Scan(folder);
        finished = true;
        changed.notify_all();
    });
    int opened = 0;
    // Walks the files in a circle while the worker scans: it runs any queued step, then opens the
    // next file for edit.
    for (std::size_t next = 0; !finished; next = (next + 1) % paths.size()) {
        std::function<void()> step;
        {
            const std::lock_guard lock(mutex);
            if (!steps.empty()) {
                step = std::move(steps.front());
                steps.pop_front();
            }
        }
        if (step) {
            step();
            changed.notify_all();
        }
        // The worker's claim of the same file may hold it at this moment: then it is "in use" here.
        if (TheStudyAccess().OpenForEdit(paths[next], 1) == StudyAccess::OpenResult::Opened) ++opened;
        // Closes on every seventh file, so the lease is now replaced by the next open and now
        // dropped.
        if (next % 7 == 6) TheStudyAccess().Close();
    }
    worker.join();
    // Drops the last lease before the folder is checked for lock files.
    TheStudyAccess().Close();

    std::vector<std::string> listed;
    for (const FolderRow& row : rows) listed.push_back(row.FileName);
    EXPECT_EQ(listed, names);
    // At least one open succeeded, so the lease really did change hands during the scan.
    EXPECT_GT(opened, 0);
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(readBytes(paths[i]), before[i]) << names[i];
    for (const std::string& name : FolderNames()) EXPECT_EQ(name.find(".lease"), std::string::npos) << name;
    EXPECT_EQ(PatientFileList().Folder, folder) << "the index was pointed at the folder";
    // Every file lands either in the index's names or in its bad files.
    EXPECT_EQ(PatientFileList().FileNames.size() + PatientFileList().BadFiles.size(), paths.size());
}

}  // namespace
