// The ini engine's document: any bytes as a file, every section and key read back, then writes that must
// read back as written and a file that must parse back to the same lines.

#include "FuzzSupport.h"

#include "core/ini/IniDocument.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

constexpr std::size_t kMaxSections = 32;
constexpr std::size_t kMaxKeys = 32;
const std::string kShown = "fuzz.ini";

// The document's lines are the file's lines, verbatim: split at LF, a CR just before an LF dropped.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool lf = end != std::string_view::npos;
        if (!lf) end = bytes.size();
        std::size_t stop = end;
        if (lf && stop > start && bytes[stop - 1] == '\r') --stop;
        lines.emplace_back(bytes.substr(start, stop - start));
        start = lf ? end + 1 : end;
    }
    return lines;
}

void ReadEverything(IniDocument& doc) {
    const auto sections = doc.SectionNames(kShown);
    for (std::size_t i = 0; i < sections.size() && i < kMaxSections; ++i) {
        const std::string& section = sections[i];
        if (!doc.HasSection(kShown, section)) Fail("a listed section is missing");
        const auto keys = doc.KeyNames(kShown, section);
        const auto values = doc.SectionValues(kShown, section);
        if (keys.size() != values.size()) Fail("key names and section values disagree");
        for (std::size_t k = 0; k < values.size() && k < kMaxKeys; ++k) {
            if (keys[k] != values[k].first) Fail("key names and section values disagree");
            const auto value = doc.Read(kShown, section, values[k].first);
            if (!value || *value != values[k].second) Fail("a listed key does not read back its value");
        }
    }
}

// Writes `value` and checks that it reads back; a refused name leaves nothing to check.
void WriteAndCheck(IniDocument& doc, const std::string& section, const std::string& key,
                   const std::string& value) {
    try {
        doc.Write(kShown, section, key, value);
    } catch (const EIniFileException&) {
        return;
    }
    const auto back = doc.Read(kShown, section, key);
    if (!back || *back != value) Fail("a written value does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratch("fuzz.ini", data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> written;
    {
        const auto doc = IniDocument::Open(path);
        if (doc->RawLines(kShown) != SplitLines(bytes)) Fail("the document does not keep the file's lines");
        ReadEverything(*doc);

        const auto sections = doc->SectionNames(kShown);
        const std::string section = sections.empty() ? std::string("Fuzz") : sections.front();
        const auto keys = doc->KeyNames(kShown, section);
        WriteAndCheck(*doc, section, "FuzzKey", "written value");
        if (!keys.empty()) WriteAndCheck(*doc, section, keys.front(), "\"quoted\" = value");
        if (keys.size() > 1) {
            Try([&] { doc->DeleteKey(kShown, section, keys.back()); });
            if (keys.back() != keys.front() && doc->Read(kShown, section, keys.back()))
                Fail("a deleted key still reads");
        }
        if (sections.size() > 1) {
            Try([&] { doc->EraseSection(kShown, sections.back()); });
            if (doc->HasSection(kShown, sections.back())) Fail("an erased section is still there");
        }
        ReadEverything(*doc);
        written = doc->RawLines(kShown);
    }

    // The last holder let go, so this parses the committed file afresh.
    const auto doc = IniDocument::Open(path);
    if (doc->RawLines(kShown) != written)
        Fail("the committed file does not parse back to the document's lines");
    doc->BeginBatch(kShown);
    Try([&] { doc->Write(kShown, "Batch", "Key", "discarded"); });
    doc->EndBatch(kShown, false);
    if (doc->RawLines(kShown) != written) Fail("a discarded batch changed the document");
    return 0;
}
