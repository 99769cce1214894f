/*
 * Keeps report pages as lists of drawing items and resolves the page-number and page-count tokens
 * only when text is read back, so text added while pages are still being appended later shows the
 * final count. Add appends to the last page, so AddPage must come first, and image items are
 * checked before they are stored. Texts, FindTexts and TextBox all go through ResolveText, so
 * searching and measuring see the numbers, not the tokens.
 */
#include "report/document/ReportDocument.h"

#include "report/document/TextMetrics.h"

#include <stdexcept>

namespace quelvin {

namespace {

// Control bytes never found in a report text of the code page.
constexpr std::string_view PageNumberToken = "\x01#\x01";
constexpr std::string_view PageCountToken = "\x01##\x01";

void ReplaceAll(std::string& text, std::string_view token, const std::string& value) {
    // Searching again from at + value.size() skips the text just inserted, so each replacement is
    // scanned once and the loop ends even if value held the token.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

}  // namespace

ReportDocument::ReportDocument(const PageSetup& setup) : Setup_(setup) {}

// The count after appending is the new page's 1-based number.
int ReportDocument::AddPage() {
    Pages_.emplace_back();
    return PageCount();
}

void ReportDocument::Add(ReportItem item) {
    if (Pages_.empty()) throw std::logic_error("ReportDocument::Add: no page");
    // An image needs pixels, non-negative dimensions and exactly Width × Height entries, e.g. 4 ×
    // 3 needs 12; the product is taken in size_t, and a failing item leaves the page unchanged.
    if (const auto* image = std::get_if<ImageItem>(&item)) {
        const ReportImage* pixels = image->Image.get();
        if (pixels == nullptr || pixels->Width < 0 || pixels->Height < 0 ||
            pixels->Pixels.size() != static_cast<size_t>(pixels->Width) * static_cast<size_t>(pixels->Height))
            throw std::logic_error("ReportDocument::Add: image pixels do not match its size");
    }
    Pages_.back().push_back(std::move(item));
}

// Pages are 1-based, stored at index page - 1.
const std::vector<ReportItem>& ReportDocument::Items(int page) const {
    if (page < 1 || page > PageCount())
        throw std::out_of_range("ReportDocument: no page " + std::to_string(page));
    return Pages_[static_cast<size_t>(page - 1)];
}

std::string_view ReportDocument::PageNumberMacro() {
    return PageNumberToken;
}

std::string_view ReportDocument::PageCountMacro() {
    return PageCountToken;
}

std::string ReportDocument::ResolveText(std::string_view text, int page) const {
    std::string resolved(text);
    // Both tokens start with byte 1, so a text without it is returned as copied and neither scan
    // runs.
    if (resolved.find('\x01') == std::string::npos) return resolved;
    // Neither token occurs inside the other, so the two replacements cannot disturb each other.
    ReplaceAll(resolved, PageCountToken, std::to_string(PageCount()));
    ReplaceAll(resolved, PageNumberToken, std::to_string(page));
    return resolved;
}

std::vector<std::string> ReportDocument::Texts(int page) const {
    std::vector<std::string> texts;
    for (const ReportItem& item : Items(page))
        if (const auto* text = std::get_if<TextItem>(&item)) texts.push_back(ResolveText(text->Text, page));
    return texts;
}

std::vector<const TextItem*> ReportDocument::FindTexts(int page, std::string_view part) const {
    std::vector<const TextItem*> found;
    for (const ReportItem& item : Items(page))
        if (const auto* text = std::get_if<TextItem>(&item))
            if (ResolveText(text->Text, page).find(part) != std::string::npos) found.push_back(text);
    return found;
}

ReportRect ReportDocument::TextBox(const TextItem& item, int page, const TextMetrics& metrics) const {
    // Width is measured on the resolved text, so "10" and "9" give different boxes; a centred item
    // moves left by half the width, a right-aligned one by all of it, e.g. 2 inches wide
    // right-aligned at X 8 spans 6 to 8.
    const double width = metrics.TextWidth(ResolveText(item.Text, page), item.Font);
    double left = item.X;
    if (item.Align == TextAlign::Center)
        left -= width / 2;
    else if (item.Align == TextAlign::Right)
        left -= width;
    return ReportRect{left, item.Y - metrics.Ascent(item.Font), left + width,
                      item.Y + metrics.Descent(item.Font)};
}

}  // namespace quelvin
