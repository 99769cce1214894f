#pragma once
// `TQuelvinFile`: reads and checks a study file of the maker's older product, a labelled text format (a
// signature line, four labelled texts, sixty labelled numbers, one line per reading), so that it can be
// imported as a new test of a study file.

#include "core/text/Exceptions.h"
#include "core/text/StrParser.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvin {

// An older file that holds no readings; it carries no message.
class ENoDataError : public Exception {
public:
    ENoDataError() : Exception("") {}
};

// One reading line of an older file; numbers keep their low 8 bits (the record number its low 16).
struct TOldFileBPRec {
    uint16_t RecordNumber = 0;
    uint8_t Flags = 0;
    uint8_t Sys = 0;
    uint8_t Dia = 0;
    uint8_t HR = 0;
    uint8_t ErrorBits = 0;
    uint8_t Condition = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Code = 0;
    std::string Comment;  // at most MaxCommentLength characters
};

// "value<TAB>xxlabel": false (and everything empty or 0) without a TAB; otherwise the text before the first
// TAB, the label from the third character after it (at most 100 characters), and the value as an integer
// (StrToIntDef, 0 when it is none).
bool SplitLabelledLine(const std::string& line, std::string& value, int32_t& number, std::string& label);

class TQuelvinFile {
public:
    // Receives load failures (the 1-based number of the line being read, the stage message) instead of the
    // exception when assigned.
    using ErrorEvent = std::function<void(int line, const std::string& message)>;

    static constexpr int NumericFieldCount = 60;
    static constexpr int MaxRecords = 1560;
    static constexpr std::size_t MaxCommentLength = 26;
    // The numeric fields the import and the record count use (1-based, as the file numbers them).
    enum Field : int {
        AmuSwVer = 1,
        Sys1SwVer = 3,
        SiteId = 7,
        ReportOn = 8,
        MaxPrs = 29,
        CycleNo = 27,
        TparOn = 28,
        DisplayOn = 34,
        StYear = 36,
        FromHr = 37,
        FromMin = 38,
        ToHr = 39,
        ToMin = 40,
        AmuType = 41,
        NumPeriods = 42,
        FirstPeriodField = 43,  // then for n = 1..6: "num_retry n", "timper_start n", "timper_interval n"
    };
    static int NumRetryField(int n) { return FirstPeriodField + 3 * (n - 1); }
    static int TimperStartField(int n) { return FirstPeriodField + 3 * (n - 1) + 1; }
    static int TimperIntervalField(int n) { return FirstPeriodField + 3 * (n - 1) + 2; }
    // The label of numeric field i (1..60).
    static const std::string& NumericFieldLabel(int i);

    TQuelvinFile();

    // The signatures the study-file library accepts.
    static const std::vector<std::string>& LibrarySignatures();
    // Accepts each non-empty line of `text` (the program's numbered text), lines split at CR LF or LF.
    void SetSignatureLines(const std::string& text);

    std::string FileName;                 // set by the owner before Load
    std::vector<std::string> Signatures;  // accepted first lines, filled by the owner
    ErrorEvent OnError;

    // Reads FileName. A file that cannot be read raises at once (EFileReadError). Format failures raise
    // Exception ("Invalid signature", "Invalid patient name", ..., "Invalid record") or EConvertError, or go
    // to OnError, after which the load ends normally with what was read so far.
    void Load();

    // "cycle_no", plus 256 * "tpar_on" when "amu_type" is 3.
    int GetRecordCount() const;
    // Record n (1-based) of the last load; Exception "Invalid record number" outside the records read.
    const TOldFileBPRec& GetRecord(int n) const;
    // The index of the first accepted signature equal to `line` (letter case counts), -1 for none; a match
    // becomes the file's signature.
    int FindSignature(const std::string& line);
    // Splits a reading line at TABs into 12 or 13 fields; Exception "Invalid record" for any other count,
    // EConvertError for a field that is no number. The record also goes to slot n when that slot exists.
    TOldFileBPRec ParseRecord(const std::string& line, int n);

    uint8_t GetField(int i) const { return fields_.at(static_cast<std::size_t>(i - 1)); }
    void SetField(int i, uint8_t value) { fields_.at(static_cast<std::size_t>(i - 1)) = value; }

    std::string Signature;
    std::string PatientName;
    std::string Date;
    std::string PatientID;
    std::string Telephone;

private:
    void Clear();

    std::array<uint8_t, NumericFieldCount> fields_{};
    std::vector<TOldFileBPRec> records_;
    TStrParser parser_;
};

}  // namespace quelvin
