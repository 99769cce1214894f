#pragma once
// `TActionFile`: the command file another program hands over with "/A:" (an ini file read once, whole, and
// never written), typed answers about its values, and the result file it names, which every result write
// replaces whole in one atomic commit.

#include "core/commandfile/ActionKinds.h"
#include "core/text/DateTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvin {

class TIniFile;

// A time of day in a command file. Accepted (after the ini engine's trimming):
//   H:MM  or  H:MM:SS   with ":" or "." between the fields (H one or two digits, MM and SS two),
//   optionally followed by blanks and AM or PM in any case.
// With AM or PM the hour is 1-12 (12 AM is midnight, 12 PM noon), without it 0-23; minutes and seconds 0-59.
// Any other text is not given (nullopt). Machine locale plays no part, so a file means the same everywhere.
std::optional<TDateTime> ParseCommandFileTime(std::string_view text);

// Whether `path` names one of the program's data files by its extension (".qvp", ".enc", ".qzw", any letter
// case): the part of TActionFile::IsRefusedOutputFile that needs no command file, which the PDF save dialog
// asks too.
bool IsDataFileName(const std::string& path);

// The value of a tri-state switch whose key is absent.
inline constexpr int32_t TriStateNotGiven = 2;

class TActionFile {
public:
    // Reads the command file whole (EIniFileException when it exists but cannot be read). When it names a
    // "Result File", an empty result document is prepared in memory; the disk is not touched. A result file
    // that is the "Patient File" or the command file itself is not used (logged): writing the result would
    // replace it whole. A command file larger than kMaxCommandFileBytes is not read whole: it is refused
    // (Refusal(), one log line with its full path), and of its first kMaxCommandFileBytes only the "Result
    // File" is taken, so that the refusal reaches the caller; every other value reads as absent.
    explicit TActionFile(const std::string& commandFileName);
    ~TActionFile();
    TActionFile(const TActionFile&) = delete;
    TActionFile& operator=(const TActionFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    // Why the command file is not to be run ("" when it is): CommandFileTooLargeText filled in.
    const std::string& Refusal() const { return refusal_; }

    // --- section "Action" ---
    std::string GetAction() const;      // as written
    TActionKind GetActionCode() const;  // of the lower-cased text
    std::string GetOutputFile() const;
    std::string GetResultFile() const;
    std::string GetPatientFile() const;
    int32_t GetTestNumber() const;    // 1
    bool GetAutomaticDialog() const;  // true
    bool GetAutomaticClose() const;   // true
    int32_t GetSerialPort() const;    // 0: the configured port
    std::string GetPrinterName() const;

    // --- section "Data" ---
    std::string GetPatientName() const;
    std::string GetPatientID() const;
    std::string GetPatientBirthday() const;
    std::string GetPatientGender() const;
    std::string GetPatientHeight() const;
    std::string GetPatientWeight() const;
    std::string GetPatientPhone() const;
    std::string GetPatientRace() const;
    std::string GetReferringPhysician() const;
    std::string GetInterpretingPhysician() const;
    // Numbered lines 1-100; each returns the number of lines.
    int GetPatientAddress(std::vector<std::string>& list) const;
    int GetPatientMedications(std::vector<std::string>& list) const;
    int GetPatientHistory(std::vector<std::string>& list) const;
    int GetInterpretation(std::vector<std::string>& list) const;
    int32_t GetMaxPressure() const;  // 0: not given
    // Given when the key is present and parses (00:00 included). A special start equal to the special end
    // still means no special period; that is the programming dialog's decision.
    std::optional<TDateTime> GetAwakeTime() const;
    std::optional<TDateTime> GetAsleepTime() const;
    std::optional<TDateTime> GetSpecialStartTime() const;
    std::optional<TDateTime> GetSpecialEndTime() const;
    int32_t GetAwakeInterval() const;  // 999: not given
    int32_t GetAsleepInterval() const;
    int32_t GetSpecialInterval() const;
    // Tri-states: 0, 1, or TriStateNotGiven.
    int32_t GetAutoStartStudy() const;
    int32_t GetDisplayEnabled() const;
    int32_t GetFixedIntervals() const;
    int32_t GetStartKeyEnabled() const;
    std::string GetReportFormat() const;
    bool GetOverrideAll() const;  // false
    int32_t GetExportAllEdited() const;
    int32_t GetExportAwakeEdited() const;
    int32_t GetExportAsleepEdited() const;
    int32_t GetExportAllOmitted() const;  // a value that is no integer counts as 1 here, as 0 elsewhere
    int32_t GetExportAwakeOmitted() const;
    int32_t GetExportAsleepOmitted() const;
    int32_t GetExportConfiguration() const;
    int32_t GetExportStatistics() const;
    int32_t GetExportDemographics() const;
    int32_t GetExportQuoteStrings() const;
    int32_t GetExportQuoteNumbers() const;
    int32_t GetExportDelimiter() const;  // character code; 0: not given

    // Clears `list`, reads prefix + "1" .. prefix + "100" (empty when absent), drops empty lines at the end
    // only, and returns the number of lines left.
    int ReadLines(std::string_view section, std::string_view prefix, std::vector<std::string>& list) const;

    // --- the result file ---
    bool HasResultFile() const { return resultIni_ != nullptr; }
    // A file the program holds (settings, users file, log, language library, port map, an open study): a
    // result file that names it (the same file on disk or the same canonical path) is dropped with one log
    // line, since each result write replaces the file whole. Output files naming it are refused.
    void ProtectFile(const std::string& path);
    // Writes the empty section "Result" to the result file (one commit), so a run that ends without a result
    // of its own leaves no earlier run's result behind. Nothing without a "Result File"; a failed write
    // raises EIniFileException.
    // Before every write (this one and each SetResult...), an existing result file must be one
    // (ResultFileProblem, at most kMaxCommandFileBytes): any other file under that name is left as it is,
    // with one log line naming its full path, and the run writes no result from then on. The first write
    // that replaces a file which was there before the run logs its full path.
    void ClearResult();
    // Whether an output file of the run must be refused: one of the program's data files by its extension
    // (study, encrypted copy, older product's file), the "Patient File", the command file or a protected
    // file.
    bool IsRefusedOutputFile(const std::string& path) const;
    // Each sets one key of section "Result" in memory and then writes the whole result document (that section
    // alone, with every key written in this run) to the result file in one commit, replacing what the file
    // held. Nothing without a "Result File". A failed write raises EIniFileException.
    void SetResultCode(int32_t code);
    void SetResultText(const std::string& text);
    void SetResultValue(const std::string& key, const std::string& text);
    // Whether this run has set a "Result Code" (false without a result file).
    bool ResultCodeWritten() const;

private:
    // Lower-case section -> lower-case key -> value, as the ini engine read them.
    using Section = std::map<std::string, std::string>;

    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::string Text(std::string_view section, std::string_view key) const;
    int32_t Integer(std::string_view section, std::string_view key, int32_t defaultValue) const;
    bool Boolean(std::string_view section, std::string_view key, bool defaultValue) const;
    int32_t TriState(std::string_view key, bool nonIntegerValue = false) const;
    std::optional<TDateTime> Time(std::string_view key) const;
    void WriteResult();
    // Whether the result file may be written now (see ClearResult); drops the result file when not.
    bool ResultFileWritable();
    void ResultWritten();
    void ReadRefusedFile(const std::string& commandFileName, int64_t size);

    std::string fileName_;
    std::string refusal_;
    std::map<std::string, Section> sections_;
    std::unique_ptr<TIniFile> resultIni_;
    std::vector<std::string> protected_;  // the command file, the "Patient File" and ProtectFile's
    std::vector<std::pair<std::string, std::string>> result_;  // keys in the order first written
    bool resultWrittenBefore_ = false;                         // a write of this run reached the result file
    bool resultFileExisted_ = false;  // the result file was there before the run's first write
};

// The program's command file: made by start-up only when "/A:" names an existing file; none otherwise.
extern std::unique_ptr<TActionFile> ActionFile;

}  // namespace quelvin
