// TConfigFile's records stored under several keys: report formats, graph colours, export options and the
// GDT header defaults.

#include "core/settings/ConfigFile.h"
#include "core/text/CharSet.h"
#include "core/text/SameText.h"

#include <string>

namespace quelvin {

namespace {

// Key of the name entry of a report format. The trailing space separates the prefix from the name,
// and GetReportFormatNames recognises formats by this prefix alone.
constexpr std::string_view kNamePrefix = "RptFmt Name ";

// Keeps at most MaxReportFormatText (255) characters; shorter text passes unchanged.
std::string Cut(std::string text) {
    if (text.size() > MaxReportFormatText) text.resize(MaxReportFormatText);
    return text;
}

std::string TitleKey(int line, const std::string& name) {
    return "RptFmt Title" + std::to_string(line) + " " + name;
}

// One export option: its key and a pointer to either an int or a bool member. Each row of
// kExportKeys sets exactly one of the two, and both reading and writing test Int first.
struct ExportKey {
    const char* Key;
    int32_t TExportOptions::*Int;
    bool TExportOptions::*Bool;
};

const ExportKey kExportKeys[] = {
    {"Export Delimiter", &TExportOptions::Delimiter, nullptr},
    {"Export String Enclosure", &TExportOptions::StringEnclosure, nullptr},
    {"Export Number Enclosure", &TExportOptions::NumberEnclosure, nullptr},
    {"Export All Edited", nullptr, &TExportOptions::AllEdited},
    {"Export Awake Edited", nullptr, &TExportOptions::AwakeEdited},
    {"Export Asleep Edited", nullptr, &TExportOptions::AsleepEdited},
    {"Export All Omitted", nullptr, &TExportOptions::AllOmitted},
    {"Export Awake Omitted", nullptr, &TExportOptions::AwakeOmitted},
    {"Export Asleep Omitted", nullptr, &TExportOptions::AsleepOmitted},
    {"Export AMU Config", nullptr, &TExportOptions::AMUConfig},
    {"Export Statistics", nullptr, &TExportOptions::Statistics},
    {"Export Demographics", nullptr, &TExportOptions::Demographics},
    {"Export GDT Summary", nullptr, &TExportOptions::GDTSummary},
};

// One GDT header field: its key in the GDT section, the text passed as the default of the read,
// and the member it fills.
struct GDTKey {
    const char* Key;
    const char* Default;
    std::string GdtExportParams::*Field;
};

const GDTKey kGDTKeys[] = {
    {"GDT 8000", "6310", &GdtExportParams::RecordType},
    {"GDT 8315", "PRAX_PDS", &GdtExportParams::ReceiverGDTID},
    {"GDT 8316", "KRV_ABD", &GdtExportParams::SenderGDTID},
    {"GDT 9218", "01.00", &GdtExportParams::GDTVersion},
    {"GDT 8410", "ABDM", &GdtExportParams::TestIdentifier},
    {"GDT 8402", "BDM01", &GdtExportParams::DeviceField},
};

}  // namespace

// --- report formats --------------------------------------------------------------------------------------

bool TConfigFile::WriteReportFormat(const std::string& name, const TReportFormat& format) {
    // An invalid name is refused with false, while a closed file reports true without writing
    // anything.
    if (!IsValidReportFormatName(name)) return false;
    if (!open_) return true;
    IniBatch batch(the_file());
    // The value of the name key is the name itself; ReadReportFormat returns true only when that
    // value matches.
    set_str(std::string(kNamePrefix) + name, name);
    std::string pages;
    // Ten flags become ten characters: pages 1, 2 and 4 switched on give "1101000000".
    for (const bool flag : format.PageFlags) pages += flag ? '1' : '0';
    set_str("RptFmt Pages " + name, pages);
    for (int line = 1; line <= 5; ++line)
        set_str(TitleKey(line, name), format.Titles[static_cast<std::size_t>(line - 1)]);
    // These three keys join prefix and name without a space, unlike the pages and title keys.
    // Reading builds them the same way, so both sides must change together.
    set_int("RptFmt GraphType" + name, format.GraphType);
    set_int("RptFmt GraphScale" + name, format.GraphScale);
    set_int("RptFmt SummaryType" + name, format.SummaryType);
    return true;
}

bool TConfigFile::ReadReportFormat(const std::string& name, TReportFormat& format) {
    // Reset first, so a closed file or absent keys leave the default record (all pages off, empty
    // titles) wherever the reads below fill nothing in.
    format = TReportFormat{};
    if (!open_) return false;
    // An empty name reads the format that GetReportFormat returns.
    const std::string n = name.empty() ? GetReportFormat() : name;
    format.Name = Cut(get_str(std::string(kNamePrefix) + n, "Default"));
    // Thirty "1" by default; a stored text shorter than 5 characters turns every page off.
    const std::string pages = get_str("RptFmt Pages " + n, std::string(30, '1')) + "00000";
    // A stored "110101" becomes "11010100000", which turns on pages 1, 2, 4 and 6; a stored "1101"
    // becomes only nine characters, so the flags stay off.
    if (pages.size() > 9)
        for (std::size_t i = 0; i < format.PageFlags.size(); ++i) format.PageFlags[i] = pages[i] == '1';
    for (int line = 1; line <= 5; ++line)
        format.Titles[static_cast<std::size_t>(line - 1)] = Cut(get_str(TitleKey(line, n), ""));
    format.GraphType = get_int("RptFmt GraphType" + n, 1);
    format.GraphScale = get_int("RptFmt GraphScale" + n, 1);
    format.SummaryType = get_int("RptFmt SummaryType" + n, 0);
    // A missing name key yields "Default", so for an absent format the result is true only when n
    // is "Default".
    return format.Name == n;
}

// The graph-type, graph-scale and summary-type keys stay: writing the name again overwrites them.
void TConfigFile::DeleteReportFormat(const std::string& name) {
    // Needs both an open file and a section name, because the keys are deleted from section_
    // directly.
    if (!open_ || section_.empty()) return;
    TNewINIFile& ini = the_file();
    IniBatch batch(ini);
    ini.DeleteKey(section_, std::string(kNamePrefix) + name);
    ini.DeleteKey(section_, "RptFmt Pages " + name);
    for (int line = 1; line <= 5; ++line) ini.DeleteKey(section_, TitleKey(line, name));
}

void TConfigFile::GetReportFormatNames(std::vector<std::string>& list) {
    list.clear();
    if (!open_ || section_.empty()) return;
    std::vector<std::string> keys;
    // Guarded is given false as its fallback and its result is ignored; keys holds whatever
    // ReadSection put into it.
    Guarded(false, [&] {
        the_file().ReadSection(section_, keys);
        return true;
    });
    // The prefix is matched without regard to case, and the rest of the key, trimmed, is the
    // format name.
    for (const std::string& key : keys)
        if (key.size() >= kNamePrefix.size() &&
            SameTextNoCase(std::string_view(key).substr(0, kNamePrefix.size()), kNamePrefix))
            list.push_back(TrimCharSet(std::string_view(key).substr(kNamePrefix.size()), ByteSet()));
}

// --- colours ---------------------------------------------------------------------------------------------

void TConfigFile::GetGraphColors(TGraphColors& colors) {
    for (std::size_t i = 0; i < GraphColorCount; ++i) {
        // Indexes 3 to 5 are never read from the file.
        if (i >= 3 && i <= 5) continue;
        colors[i] = get_int(std::string(GraphColorKeys[i]), DefaultGraphColors[i]);
    }
    // The diastolic colours always follow the systolic ones.
    colors[3] = colors[0];
    colors[4] = colors[1];
    colors[5] = colors[2];
}

void TConfigFile::SetGraphColors(const TGraphColors& colors) {
    if (!open_) return;
    IniBatch batch(the_file());
    // All 24 colours are written, including indexes 3 to 5, which reading then ignores.
    for (std::size_t i = 0; i < GraphColorCount; ++i) set_int(std::string(GraphColorKeys[i]), colors[i]);
}

// --- export options --------------------------------------------------------------------------------------

void TConfigFile::GetExportOptions(TExportOptions& options) {
    // The defaults come from the member initialisers of TExportOptions, for example a Delimiter of
    // 9.
    const TExportOptions defaults;
    for (const ExportKey& k : kExportKeys) {
        if (k.Int != nullptr)
            options.*k.Int = get_int(k.Key, defaults.*k.Int);
        else
            options.*k.Bool = get_bool(k.Key, defaults.*k.Bool);
    }
}

void TConfigFile::SetExportOptions(const TExportOptions& options) {
    if (!open_) return;
    IniBatch batch(the_file());
    for (const ExportKey& k : kExportKeys) {
        if (k.Int != nullptr)
            set_int(k.Key, options.*k.Int);
        else
            set_bool(k.Key, options.*k.Bool);
    }
}

// --- GDT header defaults ---------------------------------------------------------------------------------

void TConfigFile::GetGDTParams(GdtExportParams& params) {
    // With the file closed, params stays as the caller passed it.
    if (!open_) return;
    for (const GDTKey& k : kGDTKeys)
        params.*k.Field = Guarded(std::string(k.Default),
                                  [&] { return the_file().ReadString(GDTSection, k.Key, k.Default); });
}

}  // namespace quelvin
