#pragma once
// Builds files of the older product's labelled text format for the reader and import tests: a signature,
// the four labelled texts, the sixty labelled numbers and one line per reading, joined by CR LF.

#include "core/studyfile/QuelvinFile.h"

#include <array>
#include <string>
#include <vector>

namespace oldfile {

inline const char* const Signature = "Quelvin 1.7";

struct Content {
    std::string signature = Signature;
    std::string name = "Doe, Jane";
    std::string date = "12/01/2004";
    std::string id = "ID-42";
    std::string phone = "555-0100";
    // Numeric fields 1..60 as text; unset ones are "0".
    std::array<std::string, 60> numbers;
    std::vector<std::string> records;  // reading lines as they stand in the file

    Content() { numbers.fill("0"); }
    Content& set(int field, int value) {
        numbers[static_cast<std::size_t>(field - 1)] = std::to_string(value);
        return *this;
    }
    // Sets "cycle_no" (and "tpar_on" for amu_type 3) to the number of records.
    Content& countRecords() {
        const int n = static_cast<int>(records.size());
        set(quelvin::TQuelvinFile::CycleNo, n % 256);
        if (numbers[quelvin::TQuelvinFile::AmuType - 1] == "3") set(quelvin::TQuelvinFile::TparOn, n / 256);
        return *this;
    }
};

// A labelled line: value, TAB, two characters the reader skips, the label.
inline std::string labelled(const std::string& value, const std::string& label) {
    return value + "\t: " + label;
}

// One reading line: number, flags, Sys, Dia, HR, error bits (hex), condition (hex), hour, minute, month, day,
// code, and the comment when it is not null.
inline std::string reading(int number, int sys, int dia, int hr, int hour, int minute, int month, int day,
                           const char* comment = nullptr, const std::string& errorBits = "0",
                           const std::string& condition = "0", int flags = 0, int code = 0) {
    std::string line = std::to_string(number) + "\t" + std::to_string(flags) + "\t" + std::to_string(sys) +
                       "\t" + std::to_string(dia) + "\t" + std::to_string(hr) + "\t" + errorBits + "\t" +
                       condition + "\t" + std::to_string(hour) + "\t" + std::to_string(minute) + "\t" +
                       std::to_string(month) + "\t" + std::to_string(day) + "\t" + std::to_string(code);
    if (comment != nullptr) line += std::string("\t") + comment;
    return line;
}

inline std::vector<std::string> lines(const Content& content) {
    std::vector<std::string> out;
    out.push_back(content.signature);
    out.push_back(labelled(content.name, "Patient name"));
    out.push_back(labelled(content.date, "Date"));
    out.push_back(labelled(content.id, "Patient ID"));
    out.push_back(labelled(content.phone, "Telephone"));
    for (int i = 1; i <= 60; ++i)
        out.push_back(labelled(content.numbers[static_cast<std::size_t>(i - 1)],
                               quelvin::TQuelvinFile::NumericFieldLabel(i)));
    for (const std::string& r : content.records) out.push_back(r);
    return out;
}

inline std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

inline std::string text(const Content& content) {
    return join(lines(content));
}

}  // namespace oldfile
