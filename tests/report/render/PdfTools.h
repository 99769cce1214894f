#pragma once
// Reading a PDF the program wrote with poppler's command-line tools: pdfinfo's fields and page size, and
// pdftotext's word boxes (points from the page's top-left corner).

#include <cmath>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// What `command` writes on its output and its error output.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The value of pdfinfo's field `key`, or a text saying it is missing.
inline std::string PdfInfo(const std::string& pdf, const std::string& key) {
    std::smatch m;
    const std::string info = RunCommand("pdfinfo '" + pdf + "'");
    if (!std::regex_search(info, m, std::regex(key + ":\\s*([^\\n]*)")))
        return "(no " + key + " in: " + info + ")";
    return m[1];
}

// The page size pdfinfo reports, in whole points: "612 x 792".
inline std::string PdfPageSize(const std::string& pdf) {
    std::smatch m;
    const std::string size = PdfInfo(pdf, "Page size");
    if (!std::regex_search(size, m, std::regex("([0-9.]+) x ([0-9.]+)"))) return size;
    return std::to_string(std::lround(std::stod(m[1]))) + " x " +
           std::to_string(std::lround(std::stod(m[2])));
}

struct PdfWord {
    int Page;
    double XMin, YMin, XMax, YMax;
    std::string Text;  // UTF-8
};

// Every word of every page (numbered from 1) as pdftotext -bbox places it.
inline std::vector<PdfWord> PdfWords(const std::string& pdf) {
    const std::string html = RunCommand("pdftotext -bbox '" + pdf + "' -");
    std::vector<PdfWord> words;
    int page = 0;
    const std::regex token(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
        "yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), token); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            ++page;
            continue;
        }
        words.push_back(
            PdfWord{page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return words;
}

// The first word `text` on `page`; raises when there is none.
inline const PdfWord& FindWord(const std::vector<PdfWord>& words, const std::string& text, int page = 1) {
    for (const PdfWord& w : words)
        if (w.Text == text && w.Page == page) return w;
    throw std::runtime_error("no word " + text + " on page " + std::to_string(page));
}

}  // namespace testsupport
