// The medication dictionary: the first line of the input as what the user types in a medication field, the
// rest as a dictionary file. The file loaded, searched (each entry's match checked against a plain table
// matcher), an entry added and removed, saved and loaded again; and a medication line composed of three
// pieces of the input.

#include "FuzzSupport.h"

#include "core/text/Cp1252.h"
#include "core/text/Lines.h"
#include "core/text/MaskMatch.h"
#include "ui/patient/MedicationDictionary.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;

namespace {

bool FoldedLess(std::string_view a, std::string_view b) {
    return Cp1252Lower(a) < Cp1252Lower(b);
}

// The mask rule as a table over (text position, mask position): the reference for MaskMatch.
bool TableMatch(std::string_view text, std::string_view mask) {
    const std::size_t width = mask.size() + 1;
    std::vector<char> can((text.size() + 1) * width, 0);
    const auto at = [&](std::size_t t, std::size_t m) -> char& { return can[t * width + m]; };
    at(text.size(), mask.size()) = 1;
    for (std::size_t t = text.size() + 1; t-- > 0;)
        for (std::size_t m = mask.size(); m-- > 0;) {
            if (mask[m] == '*')
                at(t, m) = static_cast<char>(at(t, m + 1) != 0 || (t < text.size() && at(t + 1, m) != 0));
            else if (t < text.size() &&
                     (mask[m] == '?' || Cp1252Lower(static_cast<unsigned char>(mask[m])) ==
                                            Cp1252Lower(static_cast<unsigned char>(text[t]))))
                at(t, m) = at(t + 1, m + 1);
        }
    return at(0, 0) != 0;
}

void CheckOrder(const TMedicationDictionary& dictionary) {
    const auto& entries = dictionary.Entries();
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (FoldedLess(entries[i], entries[i - 1])) Fail("the dictionary is out of order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::Reader in(data, size);
    const std::string typed = in.Until('\n');
    const std::string file = in.Rest();
    const std::string path = fuzzsupport::WriteScratch(
        "medications.txt", reinterpret_cast<const uint8_t*>(file.data()), file.size());

    TMedicationDictionary dictionary;
    if (!dictionary.LoadFromFile(path)) Fail("a dictionary file that exists did not load");
    std::size_t lines = 0;
    for (const std::string_view line : Lines(file))
        if (!line.empty()) ++lines;
    if (dictionary.Entries().size() > lines) Fail("more entries than lines");
    CheckOrder(dictionary);

    // Small enough for the table: every entry matches exactly when the reference says so.
    const std::vector<std::string> found = dictionary.Matches(typed);
    if (found.size() > dictionary.Entries().size()) Fail("more matches than entries");
    std::size_t expected = 0;
    for (const std::string& entry : dictionary.Entries()) {
        const bool match = MaskMatch(entry, typed + "*");
        if (entry.size() * (typed.size() + 1) <= 200000 && match != TableMatch(entry, typed + "*"))
            Fail("MaskMatch differs from the mask rule");
        if (match) ++expected;
    }
    if (found.size() != expected) Fail("the search lost or added an entry");

    const std::size_t before = dictionary.Entries().size();
    const bool added = dictionary.Add(typed);
    CheckOrder(dictionary);
    if (dictionary.Entries().size() != before + (added ? 1u : 0u))
        Fail("an addition changed the count otherwise");
    if (dictionary.Add(typed)) Fail("an entry was added twice");

    dictionary.SaveToFile();
    TMedicationDictionary again;
    if (!again.LoadFromFile(path) || again.Entries() != dictionary.Entries())
        Fail("a saved dictionary does not load as it was");
    if (!dictionary.Entries().empty()) {
        const std::string first = dictionary.Entries().front();
        if (!dictionary.Remove(first) || dictionary.Entries().size() != again.Entries().size() - 1)
            Fail("an entry could not be removed");
    }

    fuzzsupport::Reader parts(reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
    const std::string line = ComposeMedicationLine(parts.Short(), parts.Short(), parts.Rest());
    if (!line.empty() && (line.front() == ' ' || line.back() == ' '))
        Fail("a medication line is not trimmed");
    return 0;
}
