#include "core/text/EntryName.h"

#include "core/text/CharSet.h"
#include "core/text/Format.h"
#include "core/text/SameText.h"

#include <algorithm>

namespace quelvin {

namespace {

constexpr int kMaxNumber = 10000;

// Cut to `length` bytes; blanks the cut leaves at the end go too, since the ini engine trims keys.
std::string CutName(std::string name, std::size_t length) {
    if (name.size() > length) name.resize(length);
    return TrimBlanksAndControls(name);
}

}  // namespace

bool IsNameBreaker(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || c == '=' || c == '[' || c == ']';
}

bool HasNameBreakers(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), IsNameBreaker)) return true;
    const std::size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && text[first] == ';';
}

std::string WithoutNameBreakers(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (!IsNameBreaker(c)) kept.push_back(c);
    std::string name = TrimBlanksAndControls(kept);
    for (;;) {
        if (!name.empty() && name.front() == ';') {
            name = TrimBlanksAndControls(std::string_view(name).substr(1));
        } else if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
                   name.back() == name.front()) {
            // Names are stored as values too (a report format's own name, "Previous Config"), and the ini
            // engine reads a value without one pair of quotes around it.
            name = TrimBlanksAndControls(std::string_view(name).substr(1, name.size() - 2));
        } else {
            return name;
        }
    }
}

std::string UniqueEntryName(std::string_view typed, std::string_view defaultName,
                            std::span<const std::string> otherNames) {
    std::string name = WithoutNameBreakers(typed);
    if (name.empty()) name = WithoutNameBreakers(defaultName);
    // The cut may leave the name inside a pair of quotes again.
    name = WithoutNameBreakers(CutName(std::move(name), MaxEntryNameLength));
    const auto taken = [&](std::string_view candidate) {
        return std::any_of(otherNames.begin(), otherNames.end(),
                           [&](const std::string& other) { return SameTextNoCase(other, candidate); });
    };
    if (!taken(name)) return name;
    std::string candidate;
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::size_t suffix = 1 + std::to_string(n).size();
        // Trimmed: an empty name numbers as "1", never " 1".
        candidate = TrimBlanksAndControls(Format("%s %d", {CutName(name, MaxEntryNameLength - suffix), n}));
        if (!taken(candidate)) break;
    }
    return candidate;
}

}  // namespace quelvin
