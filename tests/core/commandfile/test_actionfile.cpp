/*
 * Tests TActionFile, which reads an ini command file once when it is built and serves typed values
 * with defaults. The tests also cover the free functions that map an action name to a kind per
 * device and parse times of day. Writes go only to an optional result file, and each one replaces
 * the whole file with a single [Result] section in one commit. It is refused when it names the
 * patient file, the command file, a protected file or a study, or when it holds something other
 * than a result. Each case works in its own TempDir. Writes are counted through IniDocument's
 * process-wide commit counter, and log lines through CapturedLog.
 */
#include "core/commandfile/ActionFile.h"

#include "core/commandfile/ReplaceableFiles.h"
#include "core/ini/IniDocument.h"
#include "core/ini/IniFile.h"
#include "core/runtime/Log.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace quelvin;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// Writes the content as cmd.ini inside the folder and builds the reader from the path that write
// returns.
std::unique_ptr<TActionFile> Make(const TempDir& dir, const std::string& content) {
    return std::make_unique<TActionFile>(dir.write("cmd.ini", content));
}

// The program's log in the test's folder, for as long as it lives.
class CapturedLog {
public:
    // log_ is built from path_, so path_ must stay declared above log_; members are initialised in
    // declaration order. The constructor makes this log the program log.
    explicit CapturedLog(const TempDir& dir) : path_(dir.file("log.txt")), log_(path_) {
        InstallProgramLog(&log_);
    }
    // Uninstalls the log, so that no program log is left pointing at this object's TLog once it is
    // destroyed.
    ~CapturedLog() { InstallProgramLog(nullptr); }
    // Copying is deleted because a copy's destructor would uninstall the program log while the
    // original still expects it to be installed.
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    std::string Text() const { return readBytes(path_); }
    // Counts overlapping matches, because the search resumes one byte after each hit. For example,
    // "aa" occurs twice in "aaa".
    std::size_t Count(const std::string& part) const {
        const std::string text = Text();
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

private:
    std::string path_;
    TLog log_;
};

// TDateTime counts days, so scaling by 1440 gives minutes. For example, 7:15 is 435/1440 of a day.
// Rounding absorbs the floating-point error of the parsed fraction.
int MinutesOf(TDateTime t) {
    return static_cast<int>(std::lround(t * 1440.0));
}
// Seconds use the same scaling with 86400 per day. For example, 23:59:59 gives 86399.
int SecondsOf(TDateTime t) {
    return static_cast<int>(std::lround(t * 86400.0));
}

// With no sections at all, every getter falls back to its default: an empty action, test number 1,
// both automatic flags true, each interval 999, and no result file.
TEST(ActionFile, DefaultsOfAnEmptyCommandFile) {
    TempDir dir;
    auto file = Make(dir, "");
    EXPECT_EQ(file->GetAction(), "");
    EXPECT_EQ(file->GetActionCode(), TActionKind::None);
    EXPECT_EQ(file->GetTestNumber(), 1);
    EXPECT_TRUE(file->GetAutomaticDialog());
    EXPECT_TRUE(file->GetAutomaticClose());
    EXPECT_EQ(file->GetSerialPort(), 0);
    EXPECT_EQ(file->GetMaxPressure(), 0);
    EXPECT_EQ(file->GetAwakeInterval(), 999);
    EXPECT_EQ(file->GetAsleepInterval(), 999);
    EXPECT_EQ(file->GetSpecialInterval(), 999);
    // For each tri-state flag, a missing key must give TriStateNotGiven and not a 0 or 1.
    for (int32_t tri :
         {file->GetAutoStartStudy(), file->GetDisplayEnabled(), file->GetFixedIntervals(),
          file->GetStartKeyEnabled(), file->GetExportAllEdited(), file->GetExportAwakeEdited(),
          file->GetExportAsleepEdited(), file->GetExportAllOmitted(), file->GetExportAwakeOmitted(),
          file->GetExportAsleepOmitted(), file->GetExportConfiguration(), file->GetExportStatistics(),
          file->GetExportDemographics(), file->GetExportQuoteStrings(), file->GetExportQuoteNumbers()})
        EXPECT_EQ(tri, TriStateNotGiven);
    EXPECT_FALSE(file->GetOverrideAll());
    EXPECT_EQ(file->GetExportDelimiter(), 0);
    EXPECT_FALSE(file->GetAwakeTime());
    EXPECT_EQ(file->GetPatientFile(), "");
    EXPECT_FALSE(file->HasResultFile());
}

// Section and key names match regardless of case and spacing, values are trimmed and unquoted, and
// "0x10" is read as hex 16. "no" and "x" are not integers, so Automatic Dialog and Serial Port
// keep their defaults. Any nonzero number, such as 7, counts as true. CRLF and LF line ends are
// mixed on purpose.
TEST(ActionFile, ValuesMatchKeysWithoutCaseAndConvertLikeTheIniEngine) {
    TempDir dir;
    auto file =
        Make(dir,
             "[action]\r\nACTION = M2_Upload \r\npatient file=\"/data/a b.qvp\"\r\nTest Number=0x10\r\n"
             "Automatic Close=0\r\nAutomatic Dialog=no\r\nSerial Port=x\r\nPrinter Name=Laser 1\r\n"
             "[Data]\nPatient Name=Jane\nExport Delimiter=59\nAwake Interval=15\nOverride All=7\n");
    EXPECT_EQ(file->GetAction(), "M2_Upload");
    EXPECT_EQ(file->GetActionCode(), TActionKind::M2Upload);
    EXPECT_EQ(file->GetPatientFile(), "/data/a b.qvp");
    EXPECT_EQ(file->GetTestNumber(), 16);
    EXPECT_FALSE(file->GetAutomaticClose());
    EXPECT_TRUE(file->GetAutomaticDialog());  // not an integer: the default
    EXPECT_EQ(file->GetSerialPort(), 0);
    EXPECT_EQ(file->GetPrinterName(), "Laser 1");
    EXPECT_EQ(file->GetPatientName(), "Jane");
    EXPECT_EQ(file->GetExportDelimiter(), 59);
    EXPECT_EQ(file->GetAwakeInterval(), 15);
    EXPECT_TRUE(file->GetOverrideAll());
}

// A missing key gives 2. Zero gives 0, and any other integer, 5 or -1, gives 1. A present but
// empty or non-integer value falls back to a per-key default, which is 0 for Display Enabled and 1
// for Export All Omitted.
TEST(ActionFile, TriStates) {
    struct Case {
        const char* line;
        int32_t display;
        int32_t allOmitted;
    } cases[] = {
        {"", 2, 2},
        {"Display Enabled=0\nExport All Omitted=0\n", 0, 0},
        {"Display Enabled=5\nExport All Omitted=-1\n", 1, 1},
        {"Display Enabled=yes\nExport All Omitted=yes\n", 0, 1},
        {"Display Enabled=\nExport All Omitted=\n", 0, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto file = Make(dir, std::string("[Data]\n") + c.line);
        EXPECT_EQ(file->GetDisplayEnabled(), c.display) << c.line;
        EXPECT_EQ(file->GetExportAllOmitted(), c.allOmitted) << c.line;
    }
}

// The device number decides what a generic name means. "Download" becomes QuelDownload on device
// 1, Download on device 2 and M2Download on device 3. "upload" becomes M2Upload on device 3 and
// Upload on device 4. Only the kinds marked as running are carried out. Every other kind is
// refused with "Unknown action: " followed by the text as written, and an empty action has its own
// refusal.
TEST(ActionFile, ActionsAndTheirMappingByDevice) {
    struct Case {
        const char* action;
        int32_t device;
        TActionKind kind;
        bool runs;
        const char* refusal;
    } cases[] = {
        {"M2_Upload", 1, TActionKind::M2Upload, true, ""},
        {"m2_DOWNLOAD", 2, TActionKind::M2Download, true, ""},
        {"Download", 3, TActionKind::M2Download, true, ""},
        {"Download", 1, TActionKind::QuelDownload, false, "Unknown action: Download"},
        {"Download", 2, TActionKind::Download, false, "Unknown action: Download"},
        {"upload", 3, TActionKind::M2Upload, true, ""},
        {"upload", 4, TActionKind::Upload, false, "Unknown action: upload"},
        {"quel_download", 3, TActionKind::QuelDownload, false, "Unknown action: quel_download"},
        {"m1_upload", 3, TActionKind::M1Upload, false, "Unknown action: m1_upload"},
        {"Export_ASCII", 3, TActionKind::ExportAscii, true, ""},
        {"print", 3, TActionKind::Print, true, ""},
        {"pdf", 3, TActionKind::Pdf, true, ""},
        {"open", 3, TActionKind::Open, true, ""},
        {"format c:", 3, TActionKind::None, false, "Unknown action: format c:"},
        {"", 3, TActionKind::None, false, "No action specified."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto file = Make(dir, std::string("[Action]\nAction=") + c.action + "\n");
        const TActionKind kind = MapActionForDevice(file->GetActionCode(), c.device);
        EXPECT_EQ(kind, c.kind) << c.action << " " << c.device;
        EXPECT_EQ(ActionRuns(kind), c.runs) << c.action << " " << c.device;
        // The refusal quotes the action exactly as the file gives it, case included, not the
        // mapped kind.
        if (!c.runs) {
            EXPECT_EQ(RefusedActionText(file->GetAction()), c.refusal);
        }
    }
    EXPECT_EQ(ActionKindOf("download"), TActionKind::Download);
    EXPECT_EQ(ActionKindOf("m2_upload "), TActionKind::None);  // the engine trims; the table does not
}

// Numbered keys start at 1 and stop at 100, so Address101 is ignored. The list is cleared first,
// which drops "stale". The returned count runs to the last non-empty entry, keeping inner gaps as
// "" and dropping empty entries at the end. Interpretation100 alone yields 100 entries, and a list
// whose only key is empty yields 0.
TEST(ActionFile, LineListsKeepInnerGapsAndDropTrailingEmptyLines) {
    TempDir dir;
    auto file = Make(dir,
                     "[Data]\nPatient Address1=a\nPatient Address3=c\nPatient Address4=\n"
                     "Patient Address101=ignored\nInterpretation100=last\nPatient History2=\n");
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(file->GetPatientAddress(list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(file->GetInterpretation(list), 100);
    EXPECT_EQ(list.back(), "last");
    EXPECT_EQ(file->GetPatientHistory(list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(file->GetPatientMedications(list), 0);
}

// A time is accepted as H or HH from 0 to 23, or as 1 to 12 with an am/pm suffix in any case, with
// or without a space. Minutes and optional seconds take exactly two digits each, and ':' or '.'
// may separate hours from minutes. "12:00 AM" is midnight. "0:30 am", "24:00", a bare hour,
// three-digit fields and a trailing ':' are refused.
TEST(ActionFile, TimesOfDay) {
    struct Case {
        const char* text;
        int seconds;  // -1: not given
    } cases[] = {
        {"07:00", 7 * 3600},
        {"7:00:30", 7 * 3600 + 30},
        {"7.00", 7 * 3600},
        {"11:30 pm", 23 * 3600 + 1800},
        {"12:00 AM", 0},
        {"12:00 pm", 12 * 3600},
        {"00:00", 0},
        {"23:59:59", 86399},
        {"1:05PM", 13 * 3600 + 300},
        {"24:00", -1},
        {"7", -1},
        {"13:00 PM", -1},
        {"0:30 am", -1},
        {"garbage", -1},
        {"7:5", -1},
        {"7:60", -1},
        {"7:00:60", -1},
        {"7:00 xm", -1},
        {"007:00", -1},
        {"7:000", -1},
        {"7:00:", -1},
        {"-1:00", -1},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCommandFileTime(c.text);
        if (c.seconds < 0) {
            EXPECT_FALSE(parsed) << c.text;
        } else {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(SecondsOf(*parsed), c.seconds) << c.text;
        }
    }
    // Through the file: present and parsing is given, midnight included; absent or empty is not.
    TempDir dir;
    auto file = Make(dir,
                     "[Data]\nAsleep Time=00:00\nAwake Time= 7:15 \nSpecial Start Time=\n"
                     "Special End Time=25:00\n");
    ASSERT_TRUE(file->GetAsleepTime());
    EXPECT_EQ(*file->GetAsleepTime(), 0.0);
    ASSERT_TRUE(file->GetAwakeTime());
    EXPECT_EQ(MinutesOf(*file->GetAwakeTime()), 7 * 60 + 15);
    EXPECT_FALSE(file->GetSpecialStartTime());
    EXPECT_FALSE(file->GetSpecialEndTime());
}

// Rewriting cmd.ini after construction does not change the action, which shows the file was read
// only once. Setting a result leaves cmd.ini unchanged.
TEST(ActionFile, CommandFileIsReadOnceAndNeverWritten) {
    TempDir dir;
    const std::string content = "[Action]\r\nAction=open\r\nResult File=" + dir.file("res.ini") + "\r\n";
    TActionFile file(dir.write("cmd.ini", content));
    dir.write("cmd.ini", "[Action]\r\nAction=print\r\n");
    EXPECT_EQ(file.GetActionCode(), TActionKind::Open);
    file.SetResultCode(0);
    EXPECT_EQ(readBytes(dir.file("cmd.ini")), "[Action]\r\nAction=print\r\n");
}

// The folder must still hold only cmd.ini, so the setters create no file and make no commit.
TEST(ActionFileResult, WithoutResultFileNothingIsEverWritten) {
    TempDir dir;
    auto file = Make(dir, "[Action]\nAction=open\n");
    const auto before = IniDocument::ProcessCounters().Commits;
    file->SetResultCode(3);
    file->SetResultText("No action specified.");
    file->SetResultValue("Output File", "x");
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Building and destroying the reader without setting a result leaves an existing result file
// untouched.
TEST(ActionFileResult, AnUnusedResultFileStaysByteForByte) {
    TempDir dir;
    const std::string old = "[Old]\r\nkeep=1\r\n";
    const std::string result = dir.write("res.ini", old);
    { TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + result + "\n")); }
    EXPECT_EQ(readBytes(result), old);
}

// The old file's Result Code 9 and its Stale key are both gone after the first write. Each setter
// rewrites the file from what the reader holds, not from what was on disk.
TEST(ActionFileResult, EachWriteReplacesTheWholeFileInOneCommit) {
    TempDir dir;
    const std::string result = dir.write("res.ini", "[Result]\r\nResult Code=9\r\nStale=1\r\n");
    TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + result + "\n"));
    EXPECT_TRUE(file.HasResultFile());
    EXPECT_EQ(file.GetResultFile(), result);

    auto commits = IniDocument::ProcessCounters().Commits;
    file.SetResultCode(3);
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, commits + 1);
    EXPECT_EQ(readBytes(result), "[Result]\r\nResult Code=3\r\n");

    commits = IniDocument::ProcessCounters().Commits;
    file.SetResultText("Unknown action: Download\r\nsecond line");
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, commits + 1);
    // The key is matched regardless of case, so "result code" overwrites the existing Result Code
    // and the file keeps the original spelling.
    file.SetResultValue("result code", "0");
    file.SetResultValue("Output File", "/data/p.qvp");

    TIniFile check(result);
    std::vector<std::string> sections;
    check.ReadSections(sections);
    EXPECT_EQ(sections, std::vector<std::string>{"Result"});
    EXPECT_EQ(check.ReadString("Result", "Result Code", ""), "0");
    // The CR and the LF in the text each became a space, so the value stays on one ini line.
    EXPECT_EQ(check.ReadString("Result", "Result Text", ""), "Unknown action: Download  second line");
    EXPECT_EQ(check.ReadString("Result", "Output File", ""), "/data/p.qvp");
    EXPECT_FALSE(check.ValueExists("Result", "Stale"));
}

// The result file's folder is a plain file, so the commit fails and the error reaches the caller.
TEST(ActionFileResult, AFailedWriteRaisesAndLaterWritesStillWork) {
    TempDir dir;
    dir.write("plainfile", "");
    const std::string blocked = dir.file("plainfile") + "/res.ini";  // its folder is a file
    TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + blocked + "\n"));
    EXPECT_THROW(file.SetResultCode(2), Exception);

    const std::string good = dir.file("res.ini");
    TActionFile other(dir.write("cmd2.ini", "[Action]\nResult File=" + good + "\n"));
    // A key containing '=' is rejected, and the later write shows the bad key was not kept.
    EXPECT_THROW(other.SetResultValue("bad=key", "1"), EIniFileException);
    other.SetResultCode(4);
    EXPECT_EQ(readBytes(good), "[Result]\r\nResult Code=4\r\n");
}

// A result file equal to the patient file, whether given with the same path or through "sub/..",
// is dropped, as is one equal to the command file. Neither file is then written.
TEST(ActionFileResult, NeverReplacesThePatientFileOrTheCommandFile) {
    TempDir dir;
    const std::string study = dir.write("p.qvp", "[Patient]\r\nName=Jane\r\n[Test1]\r\nCount=3\r\n");
    std::filesystem::create_directory(dir.file("sub"));
    const std::string viaOtherName = dir.file("sub") + "/../p.qvp";
    struct Case {
        std::string patient, result;
    } cases[] = {{study, study}, {study, viaOtherName}, {"", dir.file("cmd.ini")}};
    for (const Case& c : cases) {
        const std::string command = dir.write(
            "cmd.ini", "[Action]\r\nPatient File=" + c.patient + "\r\nResult File=" + c.result + "\r\n");
        const std::string commandBytes = readBytes(command);
        TActionFile file(command);
        EXPECT_FALSE(file.HasResultFile()) << c.result;
        file.SetResultCode(0);
        file.SetResultText("M2 download ok");
        EXPECT_EQ(readBytes(study), "[Patient]\r\nName=Jane\r\n[Test1]\r\nCount=3\r\n");
        EXPECT_EQ(readBytes(command), commandBytes);
    }
    // Another file in the same folder is still a result file.
    TActionFile file(dir.write(
        "cmd.ini", "[Action]\r\nPatient File=" + study + "\r\nResult File=" + dir.file("res.ini") + "\r\n"));
    EXPECT_TRUE(file.HasResultFile());
}

// ClearResult is one commit that leaves only the header, and it also empties what the reader
// holds. The next write therefore carries the code alone, without the old Result Text.
TEST(ActionFileResult, ClearResultLeavesExactlyAnEmptyResultSectionInOneCommit) {
    TempDir dir;
    const std::string result =
        dir.write("res.ini", "[Result]\r\nResult Code=0\r\nResult Text=M2 download ok\r\n");
    TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + result + "\n"));
    const auto commits = IniDocument::ProcessCounters().Commits;
    file.ClearResult();
    EXPECT_EQ(IniDocument::ProcessCounters().Commits, commits + 1);
    EXPECT_EQ(readBytes(result), "[Result]\r\n");
    // A later result starts from nothing.
    file.SetResultCode(3);
    EXPECT_EQ(readBytes(result), "[Result]\r\nResult Code=3\r\n");
}

// Each named file is dropped: a symlink to the protected file, a path that reaches it through
// "./x/..", and a study file whose extension is in upper case. ProtectFile is called after
// construction and HasResultFile still reflects it.
TEST(ActionFileResult, AResultFileNamingAProtectedFileOrAStudyIsDropped) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("x"));
    const std::string settings = dir.write("quelcfg32.ini", "[Defaults]\r\nDevice=3\r\n");
    std::filesystem::create_symlink(settings, dir.file("link.ini"));
    const std::string other = dir.write("Other.QVP", "[Patient]\r\nName=Jane\r\n");
    for (const std::string& named :
         {dir.file("link.ini"), dir.path().string() + "/./x/../quelcfg32.ini", other}) {
        TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + named + "\n"));
        file.ProtectFile(settings);
        EXPECT_FALSE(file.HasResultFile()) << named;
        file.ClearResult();
        file.SetResultCode(0);
        EXPECT_EQ(readBytes(settings), "[Defaults]\r\nDevice=3\r\n");
        EXPECT_EQ(readBytes(other), "[Patient]\r\nName=Jane\r\n");
    }
    TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + dir.file("res.ini") + "\n"));
    file.ProtectFile(settings);
    EXPECT_TRUE(file.HasResultFile());
}

// Refused outputs are the patient file, a hard link to it (so sameness is judged by the file, not
// the path), study extensions in any case, the protected file and the command file. A file merely
// named "qvp" without an extension is allowed.
TEST(ActionFileResult, RefusedOutputFiles) {
    TempDir dir;
    const std::string study = dir.write("p.qvp", "[Patient]\r\n");
    std::filesystem::create_hard_link(study, dir.file("hard.txt"));
    const std::string settings = dir.write("quelcfg32.ini", "");
    TActionFile file(dir.write("cmd.ini", "[Action]\nPatient File=" + study + "\n"));
    file.ProtectFile(settings);
    for (const std::string& refused : {study, dir.file("hard.txt"), dir.file("new.QvP"), dir.file("copy.ENC"),
                                       dir.file("old.qzw"), settings, dir.file("cmd.ini")})
        EXPECT_TRUE(file.IsRefusedOutputFile(refused)) << refused;
    for (const std::string& allowed : {dir.file("out.txt"), dir.file("report.pdf"), dir.file("qvp")})
        EXPECT_FALSE(file.IsRefusedOutputFile(allowed)) << allowed;
}

// What another program may find under the result file's name. Only a file of section "Result" alone is
// replaced; anything else is left byte for byte, with one log line naming it, and the run writes no result.
TEST(ActionFileResult, OnlyAResultFileIsReplaced) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;  // "" : a result file
    };
    const Case cases[] = {
        {"missing", "", ""},
        {"empty", "", ""},
        {"blank lines and comments", "\r\n  \r\n; note\r\n", ""},
        {"another run's result", "[Result]\r\nResult Code=0\r\nResult Text=M2 download ok\r\n", ""},
        {"case and blanks", "  [ result ]\t\n  Result Code = 1 \n", ""},
        {"a byte-order mark, which the ini engine reads as text", "\xEF\xBB\xBF[Result]\r\n",
         "a line that is not ini"},
        {"an unrelated ini file", "[Database]\r\nServer=db1\r\nPassword=x\r\n",
         "a section other than \"Result\""},
        {"a result and another section", "[Result]\r\nResult Code=0\r\n[Other]\r\nx=1\r\n",
         "a section other than \"Result\""},
        {"a key before any section", "Server=db1\r\n[Result]\r\n", "a key outside section \"Result\""},
        {"a line that is no key", "[Result]\r\nResult Code=0\r\nfree text\r\n", "a line that is not ini"},
        {"a header without its bracket", "[Result\r\n", "a line that is not ini"},
        {"a key without a name", "[Result]\r\n=1\r\n", "a line that is not ini"},
        {"a NUL byte", std::string("[Result]\r\nResult Code=0\0\r\n", 25), "a line that is not ini"},
        {"a PDF", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", "a line that is not ini"},
        {"larger than a command file may be",
         "[Result]\r\n" + std::string(static_cast<std::size_t>(kMaxCommandFileBytes), ';'),
         "larger than 1048576 bytes"},
    };
    // Each case gets its own folder and log, so log counts never mix between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const CapturedLog log(dir);
        const std::string result = dir.file("res.ini");
        const bool existed = std::string(c.what) != "missing";
        if (existed) dir.write("res.ini", c.bytes);
        // The content check runs only on contents under the size limit. The oversized case is
        // judged by the reader alone.
        if (c.bytes.size() < static_cast<std::size_t>(kMaxCommandFileBytes)) {
            EXPECT_EQ(ResultFileProblem(c.bytes), c.problem);
        }
        TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + result + "\n"));
        // Clearing and then two setters make three writes, and the file's contents are checked
        // again before each of them.
        file.ClearResult();
        file.SetResultCode(3);
        file.SetResultText("Unknown action: x");
        if (c.problem.empty()) {
            EXPECT_TRUE(file.HasResultFile());
            // Blank and comment lines before the first section are the ini engine's to keep.
            EXPECT_TRUE(
                readBytes(result).ends_with("[Result]\r\nResult Code=3\r\nResult Text=Unknown action: x\r\n"))
                << readBytes(result);
            // Replacing what stood there before the run is logged once, with the full path.
            EXPECT_EQ(log.Count("Command file - result file replaced: " + result + "\r\n"), existed ? 1u : 0u)
                << log.Text();
            EXPECT_EQ(log.Count("is not a result file"), 0u) << log.Text();
        } else {
            EXPECT_FALSE(file.HasResultFile());
            EXPECT_EQ(readBytes(result), c.bytes);
            // A foreign file is logged exactly once across all three writes, and the log line
            // names the problem found.
            EXPECT_EQ(log.Count("Command file - result file " + result + " is not a result file (" +
                                c.problem + "); it is left as it is and no result is written\r\n"),
                      1u)
                << log.Text();
            EXPECT_EQ(log.Count("replaced"), 0u) << log.Text();
        }
    }
}

// The run itself may put another file where its result goes (an output file of the same name): that is
// looked at before every write too.
TEST(ActionFileResult, WhatTheRunPutThereIsLookedAtBeforeEveryWrite) {
    TempDir dir;
    const CapturedLog log(dir);
    const std::string result = dir.file("res.ini");
    TActionFile file(dir.write("cmd.ini", "[Action]\nResult File=" + result + "\n"));
    // ClearResult creates the missing file with only the header.
    file.ClearResult();
    EXPECT_EQ(readBytes(result), "[Result]\r\n");
    // This stands in for an output file of the same name written by the run after the first write.
    dir.write("res.ini", "%PDF-1.4\n");
    file.SetResultCode(6);
    EXPECT_EQ(readBytes(result), "%PDF-1.4\n");
    EXPECT_FALSE(file.HasResultFile());
    EXPECT_EQ(log.Count("replaced"), 0u) << "the run's own file is not logged as replaced";
}

// The report format is named in [Data]; the same key beside the action is not taken, and the log says so,
// once, whether or not [Data] names one too.
TEST(ActionFile, AReportFormatUnderActionIsIgnoredAndLogged) {
    struct Case {
        const char* content;
        const char* format;
        std::size_t logged;
    };
    // An empty Report Format under [Action] is neither taken nor logged.
    const Case cases[] = {
        {"[Action]\nReport Format=Night\n", "", 1},
        {"[Action]\nReport Format=Night\n[Data]\nReport Format=Day\n", "Day", 1},
        {"[Data]\nReport Format=Day\n", "Day", 0},
        {"[Action]\nReport Format=\n", "", 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const CapturedLog log(dir);
        const auto file = Make(dir, c.content);
        EXPECT_EQ(file->GetReportFormat(), c.format) << c.content;
        EXPECT_EQ(log.Count("in section [Action] is ignored"), c.logged) << c.content;
        if (c.logged) {
            EXPECT_EQ(log.Count("Report Format=Night"), 1u) << "the log names the value";
        }
    }
}

TEST(ActionFile, ACommandFileOverOneMebibyteIsRefusedUnreadSaveItsResultFile) {
    TempDir dir;
    const CapturedLog log(dir);
    const std::string result = dir.file("res.ini");
    const std::string head =
        "[Action]\r\nAction=open\r\nPatient File=p.qvp\r\nResult File=\"" + result + "\"\r\n";
    // Padding by comment lines to `size` bytes in all.
    const auto padded = [&head](std::size_t size) {
        std::string bytes = head;
        while (bytes.size() + 102 < size) bytes += ";" + std::string(99, 'x') + "\r\n";
        bytes += ";" + std::string(size - bytes.size() - 3, 'y') + "\r\n";
        return bytes;
    };
    const auto limit = static_cast<std::size_t>(kMaxCommandFileBytes);
    {
        const std::string command = dir.write("cmd.ini", padded(limit));
        TActionFile file(command);
        // A file of exactly the limit is read normally and gets no refusal.
        EXPECT_EQ(file.Refusal(), "");
        EXPECT_EQ(file.GetActionCode(), TActionKind::Open) << "exactly the limit is read";
    }
    const std::string bytes = padded(limit + 1);
    ASSERT_EQ(bytes.size(), limit + 1);
    const std::string command = dir.write("cmd.ini", bytes);
    TActionFile file(command);
    EXPECT_EQ(file.Refusal(), "Command file too large: 1048577 bytes (at most 1048576).");
    EXPECT_EQ(log.Count("Command file - " + command + " is refused: " + file.Refusal()), 1u) << log.Text();
    // A refused file yields defaults for everything except the result file, which is still found
    // with its quotes removed.
    EXPECT_EQ(file.GetAction(), "") << "nothing but the result file is taken";
    EXPECT_EQ(file.GetPatientFile(), "");
    EXPECT_TRUE(file.GetAutomaticClose());
    EXPECT_EQ(file.GetResultFile(), result);
    file.SetResultCode(arActionFailed);
    // arActionFailed is written as 6.
    EXPECT_EQ(readBytes(result), "[Result]\r\nResult Code=6\r\n");
    EXPECT_EQ(readBytes(command), bytes);

    // A "Result File" only after the first mebibyte, or on the line the limit cuts, is not looked for.
    for (const std::size_t keyAt : {limit + 10, limit - 20}) {
        std::string late(keyAt, ';');
        // The first 10 bytes become the section header, and the last two become CRLF, so the rest
        // is one long comment line ending exactly at keyAt.
        late.replace(0, 10, "[Action]\r\n");
        late[keyAt - 2] = '\r';
        late[keyAt - 1] = '\n';
        late += "Result File=" + result + "\r\n";
        TActionFile cut(dir.write("late.ini", late));
        EXPECT_NE(cut.Refusal(), "");
        EXPECT_FALSE(cut.HasResultFile()) << keyAt;
    }
}

// A PDF counts as earlier only from a head that begins at the first byte and is longer than
// "%PDF". A text export counts as earlier when it is empty or its first line starts with a
// non-empty heading, either bare, quoted or followed by a tab. A leading blank line makes it
// foreign.
TEST(ReplaceableFiles, AnExistingOutputIsAnEarlierOneByItsFirstBytes) {
    const std::vector<std::string> headings = {"All readings", "", "Statistics"};
    struct Case {
        std::string head;
        OutputKind kind;
        bool earlier;
    };
    const Case cases[] = {
        {"%PDF-1.7\n%\xE2\xE3", OutputKind::Pdf, true},
        {"", OutputKind::Pdf, false},
        {"%PDF", OutputKind::Pdf, false},
        {" %PDF-1.7", OutputKind::Pdf, false},
        {"[Defaults]\r\nDevice=3\r\n", OutputKind::Pdf, false},
        {"", OutputKind::TextExport, true},
        {"All readings\r\n12\r\n", OutputKind::TextExport, true},
        {"\"All readings\"\r\n", OutputKind::TextExport, true},
        {"Statistics\tSys awake\r\n", OutputKind::TextExport, true},
        {"Dear colleague,\r\n", OutputKind::TextExport, false},
        {"%PDF-1.7\n", OutputKind::TextExport, false},
        {"\r\nAll readings\r\n", OutputKind::TextExport, false},
        {"[Defaults]\r\n", OutputKind::TextExport, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsEarlierOutput(c.head, c.kind, headings), c.earlier) << c.head;
    EXPECT_FALSE(IsEarlierOutput("x", OutputKind::TextExport, {""})) << "an empty heading matches nothing";

    // A missing path gives Missing and a folder gives Foreign. A large file is judged only by its
    // first bytes, so a "Statistics" head is an earlier text export but a foreign PDF.
    TempDir dir;
    EXPECT_EQ(CheckExistingOutput(dir.file("none.txt"), OutputKind::TextExport, headings),
              ExistingOutput::Missing);
    EXPECT_EQ(CheckExistingOutput(dir.path().string(), OutputKind::TextExport, headings),
              ExistingOutput::Foreign);
    EXPECT_EQ(CheckExistingOutput(dir.write("e.txt", ""), OutputKind::TextExport, headings),
              ExistingOutput::Earlier);
    const std::string big = dir.write("big.txt", "Statistics" + std::string(3 * kOutputHeadBytes, 'z'));
    EXPECT_EQ(CheckExistingOutput(big, OutputKind::TextExport, headings), ExistingOutput::Earlier);
    EXPECT_EQ(CheckExistingOutput(big, OutputKind::Pdf, headings), ExistingOutput::Foreign);
    // FullPath removes "." and ".." even though "sub" was never created in this folder.
    EXPECT_EQ(FullPath(dir.path().string() + "/./sub/../res.ini"), dir.file("res.ini"));
}

}  // namespace
