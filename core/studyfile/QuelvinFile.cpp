/*
 * Parses an older-format text file line by line. The steps are the signature, four labelled texts,
 * sixty labelled byte fields and then the record lines, whose count comes from those fields. Load
 * drives the order: the stage text is set before each check, and the line counter is advanced by
 * one shared reader. NumericFieldLabel and the Field numbering must agree, because each numeric
 * line is checked against the label for its position. On failure, either the exception propagates
 * or OnError receives the line number and stage, and loading stops.
 */
#include "core/studyfile/QuelvinFile.h"

#include "core/ini/AtomicFile.h"
#include "core/text/CharSet.h"
#include "core/text/Lines.h"
#include "core/text/SysUtils.h"

#include <cerrno>
#include <string_view>

namespace quelvin {

namespace {

// The 42 fixed labels fill fields 1..42. The loop fills fields 43..60, three per period. For
// example, NumRetryField(2) is 46, which is index 45, "num_retry 2".
const std::array<std::string, TQuelvinFile::NumericFieldCount>& NumericLabels() {
    static const std::array<std::string, TQuelvinFile::NumericFieldCount> labels = [] {
        std::array<std::string, TQuelvinFile::NumericFieldCount> l{
            "amu_sw_ver", "amu_hw_ver", "sys1_sw_ver", "sys1_hw_ver", "sys2_sw_ver", "sys2_hw_ver",
            "site_id",    "report_on",  "qlt_on",      "gt_sys",      "lt_sys",      "del_sys",
            "gt_dia",     "lt_dia",     "del_dia",     "gt_pp",       "lt_pp",       "del_pp",
            "gt_hr",      "lt_hr",      "del_hr",      "per_accpt",   "valid_on",    "val_opt_1",
            "val_opt_2",  "val_opt_3",  "cycle_no",    "tpar_on",     "maxprs",      "minprs",
            "prsmod",     "deflrt",     "ttimes",      "display_on",  "strstp",      "st_year",
            "from_hr",    "from_min",   "to_hr",       "to_min",      "amu_type",    "num_periods"};
        for (int n = 1; n <= 6; ++n) {
            const std::string number = std::to_string(n);
            l[static_cast<std::size_t>(TQuelvinFile::NumRetryField(n) - 1)] = "num_retry " + number;
            l[static_cast<std::size_t>(TQuelvinFile::TimperStartField(n) - 1)] = "timper_start " + number;
            l[static_cast<std::size_t>(TQuelvinFile::TimperIntervalField(n) - 1)] =
                "timper_interval " + number;
        }
        return l;
    }();
    return labels;
}

// Keeps the low byte. For example, 300 gives 44 and -1 gives 255.
uint8_t Low8(int32_t value) {
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

}  // namespace

bool SplitLabelledLine(const std::string& line, std::string& value, int32_t& number, std::string& label) {
    value.clear();
    label.clear();
    number = 0;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    value = line.substr(0, tab);
    // The two characters after the TAB are skipped. "120\t  maxprs" gives the value "120", the
    // number 120 and the label "maxprs".
    if (line.size() > tab + 3) label = line.substr(tab + 3, 100);
    number = StrToIntDef(value, 0);
    return true;
}

// at() throws std::out_of_range for any i outside 1..60.
const std::string& TQuelvinFile::NumericFieldLabel(int i) {
    return NumericLabels().at(static_cast<std::size_t>(i - 1));
}

TQuelvinFile::TQuelvinFile() {
    // Only TAB splits, so spaces inside a record's comment stay within one field.
    parser_.Delimiters = MakeCharSet("\t");
}

const std::vector<std::string>& TQuelvinFile::LibrarySignatures() {
    static const std::vector<std::string> signatures = {"Quelvin 1.7", "Quelvin 1.7x"};
    return signatures;
}

void TQuelvinFile::SetSignatureLines(const std::string& text) {
    Signatures.clear();
    // An empty signature would accept any file whose first line is blank.
    for (std::string& line : SplitLines(text))
        if (!line.empty()) Signatures.push_back(std::move(line));
}

void TQuelvinFile::Clear() {
    fields_.fill(0);
    records_.clear();
    Signature.clear();
    PatientName.clear();
    Date.clear();
    PatientID.clear();
    Telephone.clear();
}

// For example, amu_type 3, cycle_no 20 and tpar_on 2 give 20 + 512 = 532. The largest possible
// count is 255 + 256 * 255 = 65535.
int TQuelvinFile::GetRecordCount() const {
    int count = GetField(CycleNo);
    if (GetField(AmuType) == 3) count += 256 * GetField(TparOn);
    return count;
}

const TOldFileBPRec& TQuelvinFile::GetRecord(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > records_.size()) throw Exception("Invalid record number");
    return records_[static_cast<std::size_t>(n - 1)];
}

int TQuelvinFile::FindSignature(const std::string& line) {
    for (std::size_t i = 0; i < Signatures.size(); ++i) {
        // The first exact match wins. Without a match, Signature keeps its previous value.
        if (Signatures[i] == line) {
            Signature = line;
            return static_cast<int>(i);
        }
    }
    return -1;
}

TOldFileBPRec TQuelvinFile::ParseRecord(const std::string& line, int n) {
    parser_.Parse(line);
    const std::vector<std::string>& f = parser_.Tokens;
    if (f.size() < 12 || f.size() > 13) throw Exception("Invalid record");
    TOldFileBPRec rec;
    // The record number keeps its low 16 bits, so 70000 becomes 4464.
    rec.RecordNumber = static_cast<uint16_t>(static_cast<uint32_t>(StrToInt(f[0])) & 0xFFFFu);
    rec.Flags = Low8(StrToInt(f[1]));
    rec.Sys = Low8(StrToInt(f[2]));
    rec.Dia = Low8(StrToInt(f[3]));
    rec.HR = Low8(StrToInt(f[4]));
    // The "$" prefix makes StrToInt read the field as hexadecimal, so "1F" gives 31.
    rec.ErrorBits = Low8(StrToInt("$" + f[5]));
    rec.Condition = Low8(StrToInt("$" + f[6]));
    rec.Hour = Low8(StrToInt(f[7]));
    rec.Minute = Low8(StrToInt(f[8]));
    rec.Month = Low8(StrToInt(f[9]));
    rec.Day = Low8(StrToInt(f[10]));
    rec.Code = Low8(StrToInt(f[11]));
    if (f.size() == 13) rec.Comment = f[12].substr(0, MaxCommentLength);
    // A slot of 0, or any slot beyond the records allocated, only parses the line and returns the
    // record.
    if (n >= 1 && static_cast<std::size_t>(n) <= records_.size())
        records_[static_cast<std::size_t>(n - 1)] = rec;
    return rec;
}

void TQuelvinFile::Load() {
    std::string bytes;
    // A failed read raises before Clear, so the previous content survives.
    if (!ReadWholeFile(FileName, bytes))
        throw EFileReadError("Cannot open file \"" + FileName + "\". No such file or directory", ENOENT);
    const std::vector<std::string> lines = SplitLines(bytes);
    bytes.clear();
    // Clear runs only after the file has been read successfully.
    Clear();

    // Counts the lines consumed so far. At a failure this is the 1-based number of the failing
    // line: a bad signature gives 1.
    int lineNumber = 0;
    std::string stage;
    // A file that ends early reads as empty lines, which then fail their own check.
    auto next = [&]() -> const std::string& {
        // A static, so the reference returned for a missing line stays valid after the lambda
        // returns.
        static const std::string empty;
        const std::size_t index = static_cast<std::size_t>(lineNumber++);
        return index < lines.size() ? lines[index] : empty;
    };
    try {
        stage = "Invalid signature";
        if (FindSignature(next()) < 0) throw Exception(stage);

        struct TextLine {
            const char* label;
            const char* failure;
            std::string* target;
        };
        const TextLine texts[] = {{"Patient name", "Invalid patient name", &PatientName},
                                  {"Date", "Invalid date", &Date},
                                  {"Patient ID", "Invalid patient ID", &PatientID},
                                  {"Telephone", "Invalid telephone", &Telephone}};
        std::string value;
        std::string label;
        int32_t number = 0;
        for (const TextLine& text : texts) {
            stage = text.failure;
            // Only the text is kept. The parsed number is ignored for these four lines.
            if (!SplitLabelledLine(next(), value, number, label) || label != text.label)
                throw Exception(stage);
            *text.target = value;
        }
        for (int i = 1; i <= NumericFieldCount; ++i) {
            stage = "Invalid numeric field: " + NumericFieldLabel(i);
            if (!SplitLabelledLine(next(), value, number, label) || label != NumericFieldLabel(i))
                throw Exception(stage);
            SetField(i, Low8(number));
        }

        stage = "BP record";
        // At this point 65 lines have been consumed: 1 signature line, 4 text lines and 60 numeric
        // lines.
        const int count = GetRecordCount();
        // The count can say up to 65535; more than the reader holds cannot be a file of the older product.
        if (count > MaxRecords) throw Exception("Invalid record");
        // Sizing the records up front lets ParseRecord fill slot i. A short file supplies empty
        // lines, which have fewer than 12 fields and are rejected.
        records_.assign(static_cast<std::size_t>(count), TOldFileBPRec{});
        for (int i = 1; i <= count; ++i) ParseRecord(next(), i);
    } catch (const Exception&) {
        // Without a handler the exception propagates. With one, Load returns normally, keeping the
        // fields and any records parsed before the failure.
        if (!OnError) throw;
        OnError(lineNumber, stage);
    }
}

}  // namespace quelvin
