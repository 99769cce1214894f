#pragma once
// What a whole report's PDF shows, read back with poppler's tools: each page's text as pdftotext -layout
// sets it, the footer's page numbers, and the pictures pdfimages -list finds. Also the heading by which each
// section is known on its first page. Shared by the headless test and the program's command-file run.

#include "report/render/PdfTools.h"

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace wholereport {

// The token of each section's heading on its first page, by the section's item in the page list (the
// readings graph page and the hourly page put the monitor model in front of theirs). The summary has none.
inline const std::map<int, std::string>& HeadingTokens() {
    static const std::map<int, std::string> tokens = {
        {1, "\u00ABT239\u00BB"}, {2, "\u00ABT462\u00BB"}, {3, "\u00ABT492\u00BB"}, {4, "\u00ABT270\u00BB"},
        {6, "\u00ABT332\u00BB"}, {7, "\u00ABT305\u00BB"}, {8, "\u00ABT303\u00BB"}, {9, "\u00ABT291\u00BB"}};
    return tokens;
}

// The text of each page (index 0 is page 1), UTF-8.
inline std::vector<std::string> PageTexts(const std::string& pdf) {
    const std::string all = testsupport::RunCommand("pdftotext -layout '" + pdf + "' -");
    std::vector<std::string> pages;
    std::string::size_type start = 0;
    for (std::string::size_type ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(all.substr(start, ff - start));
    return pages;
}

// The page number and page count of a page's footer ("«T238 <page> <count>»"), or {0, 0}.
struct Footer {
    int Page = 0;
    int Count = 0;
};
inline Footer FooterOf(const std::string& pageText) {
    std::smatch m;
    if (!std::regex_search(pageText, m, std::regex("\u00ABT238 ([0-9]+) ([0-9]+)\u00BB"))) return {};
    return {std::stoi(m[1]), std::stoi(m[2])};
}

// One row of pdfimages -list.
struct PdfImage {
    int Page = 0;
    std::string Type;  // "image", "smask", ...
    int Width = 0;
    int Height = 0;
    int XPpi = 0;
    int YPpi = 0;
};
inline std::vector<PdfImage> Images(const std::string& pdf) {
    std::istringstream list(testsupport::RunCommand("pdfimages -list '" + pdf + "'"));
    std::vector<PdfImage> images;
    for (std::string line; std::getline(list, line);) {
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        std::istringstream row(line);
        PdfImage image;
        std::string num, color, comp, bpc, enc, interp, object, id;
        if (!(row >> image.Page >> num >> image.Type >> image.Width >> image.Height >> color >> comp >> bpc >>
              enc >> interp >> object >> id >> image.XPpi >> image.YPpi))
            continue;  // the heading lines
        images.push_back(image);
    }
    return images;
}

// The pictures of type "image" on `page`.
inline std::vector<PdfImage> ImagesOn(const std::vector<PdfImage>& images, int page) {
    std::vector<PdfImage> on;
    for (const PdfImage& image : images)
        if (image.Page == page && image.Type == "image") on.push_back(image);
    return on;
}

}  // namespace wholereport
