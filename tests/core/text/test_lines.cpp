/*
 * Tests SplitLines and the Lines range. Text splits at each LF, and one CR just before an LF is
 * dropped. A CR that ends the text stays in the last line by default, but ends that line under
 * FinalCr::EndsLine. kCases lists each text with its expected lines under both modes. Lines yields
 * string_views into the text as the loop advances.
 */
#include "core/text/Lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvin;

namespace {

using LineList = std::vector<std::string>;

struct Case {
    std::string text;
    LineList lines;       // FinalCr::StaysInLine
    LineList classifier;  // FinalCr::EndsLine
};

// An empty text has no lines, and a final LF ends the last line without opening an empty one after
// it.
const std::vector<Case> kCases = {
    {"", {}, {}},
    {"\n", {""}, {""}},
    {"\r\n", {""}, {""}},
    {"\n\n", {"", ""}, {"", ""}},
    {"a", {"a"}, {"a"}},
    {"a\n", {"a"}, {"a"}},
    {"a\r\n", {"a"}, {"a"}},
    {"a\nb", {"a", "b"}, {"a", "b"}},
    {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
    {"a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
    // Only one CR before the LF belongs to the line end; a lone CR is text.
    {"a\r\r\n", {"a\r"}, {"a\r"}},
    {"a\rb\n", {"a\rb"}, {"a\rb"}},
    {"\r\rb", {"\r\rb"}, {"\r\rb"}},
    {"a\n\rb", {"a", "\rb"}, {"a", "\rb"}},
    // A CR that ends the text: part of the line, or (the classifier's template) its line end.
    {"\r", {"\r"}, {""}},
    {"a\r", {"a\r"}, {"a"}},
    {"a\nb\r", {"a", "b\r"}, {"a", "b"}},
    {"a\r\r", {"a\r\r"}, {"a\r"}},
    {std::string("a\0b\n\0", 5),
     {std::string("a\0b", 3), std::string(1, '\0')},
     {std::string("a\0b", 3), std::string(1, '\0')}},
};

// Writes CR and LF as \r and \n so that a failure message shows them.
std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text)
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

TEST(Lines, SplitAtLfWithOneCrBeforeItDropped) {
    for (const Case& c : kCases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << Shown(c.text);
        EXPECT_EQ(SplitLines(c.text, FinalCr::EndsLine), c.classifier) << Shown(c.text);
    }
}

TEST(Lines, ViewsPointIntoTheTextAndStopWhereTheLoopStops) {
    const std::string text = "[A]\r\nk=v\r\n[B]\r\n";
    std::vector<std::string_view> seen;
    // The views point into text, so text must outlive the loop that uses them.
    for (std::string_view line : Lines(text)) {
        EXPECT_GE(line.data(), text.data());
        EXPECT_LE(line.data() + line.size(), text.data() + text.size());
        seen.push_back(line);
        // Leaving the loop early stops the splitting there. The next range over the same text
        // starts from its beginning.
        if (line == "k=v") break;
    }
    EXPECT_EQ(seen, (std::vector<std::string_view>{"[A]", "k=v"}));
    // Iterating again starts afresh.
    std::size_t count = 0;
    for (std::string_view line : Lines(text))
        if (!line.empty()) ++count;
    EXPECT_EQ(count, 3u);
}

}  // namespace
