#pragma once
// Small study files and older-product files written as text by the tests themselves (the tests do not link
// the core). Study files carry no "FileCRC", so the library does not check them.

#include "support/Hex.h"
#include "support/StudyTags.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvptest {

using testsupport::Tag;
using testsupport::Tagged;

// NOT(sum of bytes 1..N-2) in byte N-1; byte 0 is never stored.
template <std::size_t N>
std::string RecordHex(std::array<uint8_t, N> record, int spoil = 0) {
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < N; ++i) sum += record[i];
    record[N - 1] = static_cast<uint8_t>(~sum + static_cast<unsigned>(spoil));
    return testsupport::ToHex(std::span<const uint8_t>(record).subspan(1));
}

// One stored reading; the defaults are 120/80, HR 70, MAP 93 at 10:30 on 06/15/05, valid.
struct Reading {
    uint8_t Flags = 0, Sys = 120, Dia = 80, HR = 70, MAP = 93;
    uint8_t Hour = 10, Minute = 30, Month = 6, Day = 15, Year = 5;
    uint8_t ErrorBits = 0, Condition = 0, Code = 0, Status = 0;
    int Spoil = 0;  // added to the checksum byte: non-zero makes it wrong

    std::string hex() const {
        return RecordHex(std::array<uint8_t, 16>{0, Flags, Sys, Dia, HR, MAP, Hour, Minute, Month, Day, Year,
                                                 ErrorBits, Condition, Code, Status, 0},
                         Spoil);
    }
};

inline Reading At(uint8_t hour, uint8_t minute, uint8_t status = 0) {
    Reading r;
    r.Hour = hour;
    r.Minute = minute;
    r.Status = status;
    return r;
}

using M2Record = std::array<uint8_t, 109>;

inline M2Record MakeM2Record(std::string_view id, std::string_view name) {
    M2Record record{};
    for (std::size_t i = 0; i < id.size() && i < 12; ++i) record[1 + i] = static_cast<uint8_t>(id[i]);
    for (std::size_t i = 0; i < name.size() && i < 32; ++i) record[13 + i] = static_cast<uint8_t>(name[i]);
    return record;
}

// An ini text built line by line, with CR LF line ends.
class StudyText {
public:
    // The header with a signature ("" for none).
    explicit StudyText(std::string_view signature = "Format 1") {
        Section("QUELVIN PRO");
        if (!signature.empty()) Key("Signature", signature);
    }
    StudyText& Section(std::string_view name) {
        text_ += "[" + std::string(name) + "]\r\n";
        return *this;
    }
    StudyText& Key(std::string_view key, std::string_view value) {
        text_ += std::string(key) + "=" + std::string(value) + "\r\n";
        return *this;
    }
    // Section "TEST n" with its readings, begin and end (an empty text leaves the key out).
    StudyText& Test(int n, const std::vector<Reading>& readings, std::string_view begin = "06/15/2005 10:30",
                    std::string_view end = "06/16/2005 13:00") {
        Section("TEST " + std::to_string(n));
        Key("Count", Tagged(std::to_string(readings.size()), n));
        if (!begin.empty()) Key("TestBeginDate", Tagged(begin, n));
        if (!end.empty()) Key("TestEndDate", Tagged(end, n));
        for (std::size_t i = 0; i < readings.size(); ++i)
            Key(std::to_string(i + 1), Tagged(readings[i].hex(), n));
        return *this;
    }
    // Keys of "TEST n" that follow Test(n, ...) directly.
    StudyText& Comment(int n, int reading, std::string_view text) {
        return Key("C" + std::to_string(reading), Tagged(text, n));
    }
    StudyText& List(std::string_view name, const std::vector<std::string>& items, int tagTest = 0) {
        auto value = [&](std::string_view v) { return tagTest > 0 ? Tagged(v, tagTest) : std::string(v); };
        Key(std::string(name) + " Count", value(std::to_string(items.size())));
        for (std::size_t i = 0; i < items.size(); ++i)
            Key(std::string(name) + std::to_string(i + 1), value(items[i]));
        return *this;
    }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// A reading line of an older-product file.
struct OldRecord {
    int Number = 1, Flags = 0, Sys = 120, Dia = 80, HR = 70, ErrorBits = 0, Condition = 0;
    int Hour = 10, Minute = 30, Month = 6, Day = 15, Code = 0;
    std::string Comment;
};

// An older-product file: the signature, four labelled texts, sixty labelled numbers, one line per record.
inline std::string OldFileText(std::string_view signature, const std::vector<OldRecord>& records,
                               std::string_view name = "Old Patient", std::string_view id = "OLD-7") {
    static const char* const kLabels[] = {
        "amu_sw_ver", "amu_hw_ver", "sys1_sw_ver", "sys1_hw_ver", "sys2_sw_ver", "sys2_hw_ver",
        "site_id",    "report_on",  "qlt_on",      "gt_sys",      "lt_sys",      "del_sys",
        "gt_dia",     "lt_dia",     "del_dia",     "gt_pp",       "lt_pp",       "del_pp",
        "gt_hr",      "lt_hr",      "del_hr",      "per_accpt",   "valid_on",    "val_opt_1",
        "val_opt_2",  "val_opt_3",  "cycle_no",    "tpar_on",     "maxprs",      "minprs",
        "prsmod",     "deflrt",     "ttimes",      "display_on",  "strstp",      "st_year",
        "from_hr",    "from_min",   "to_hr",       "to_min",      "amu_type",    "num_periods"};
    std::string text = std::string(signature) + "\r\n";
    auto line = [&text](std::string_view value, std::string_view label) {
        text += std::string(value) + "\txx" + std::string(label) + "\r\n";
    };
    line(name, "Patient name");
    line("06/15/05", "Date");
    line(id, "Patient ID");
    line("555-0100", "Telephone");
    for (int i = 1; i <= 42; ++i) {
        int value = 0;
        if (i == 27) value = static_cast<int>(records.size());  // cycle_no
        if (i == 36) value = 5;                                 // st_year
        if (i == 41) value = 1;                                 // amu_type
        line(std::to_string(value), kLabels[i - 1]);
    }
    for (int n = 1; n <= 6; ++n) {
        line("0", "num_retry " + std::to_string(n));
        line("0", "timper_start " + std::to_string(n));
        line("0", "timper_interval " + std::to_string(n));
    }
    for (const OldRecord& r : records) {
        char fields[128];
        std::snprintf(fields, sizeof fields, "%d\t%d\t%d\t%d\t%d\t%x\t%x\t%d\t%d\t%d\t%d\t%d", r.Number,
                      r.Flags, r.Sys, r.Dia, r.HR, r.ErrorBits, r.Condition, r.Hour, r.Minute, r.Month, r.Day,
                      r.Code);
        text += fields;
        if (!r.Comment.empty()) text += "\t" + r.Comment;
        text += "\r\n";
    }
    return text;
}

}  // namespace qvptest
