/*
 * Turns a command file's action text into a TActionKind by a case-insensitive lookup in a name
 * table whose index is the enum value. MapActionForDevice then rewrites the generic upload and
 * download for a device number, ActionRuns decides whether the mapped kind is carried out, and
 * RefusedActionText words the refusal of any other kind.
 */
#include "core/commandfile/ActionKinds.h"

#include "core/text/SameText.h"

#include <array>

namespace quelvin {

namespace {

// Index = kind; entry 0 is never matched, since an empty text is None anyway.
constexpr std::array<std::string_view, 12> kActionNames = {
    "",       "m1_upload", "m1_download", "m2_upload",    "m2_download", "quel_download",
    "upload", "download",  "open",        "export_ascii", "pdf",         "print",
};

}  // namespace

TActionKind ActionKindOf(std::string_view actionText) {
    if (actionText.empty()) return TActionKind::None;
    // Lowers a copy, so "PDF" and "Pdf" both find "pdf" at index 10 and give Pdf.
    std::string lower(actionText);
    for (char& c : lower) c = AsciiLower(c);
    // Starts at 1 to pass over the empty entry; the table's order must follow the enum values,
    // since the index is cast to the kind.
    for (std::size_t i = 1; i < kActionNames.size(); ++i)
        if (kActionNames[i] == lower) return static_cast<TActionKind>(i);
    return TActionKind::None;
}

TActionKind MapActionForDevice(TActionKind kind, int32_t device) {
    // Device 3 turns "upload" into M2Upload; a Download with device 2 stays Download, which
    // ActionRuns then refuses.
    if (kind == TActionKind::Upload && device == 3) return TActionKind::M2Upload;
    if (kind == TActionKind::Download && device == 3) return TActionKind::M2Download;
    if (kind == TActionKind::Download && device == 1) return TActionKind::QuelDownload;
    return kind;
}

bool ActionRuns(TActionKind kind) {
    // M1Upload, M1Download, QuelDownload, plain Upload and Download, and None all fall to the
    // default and are refused.
    switch (kind) {
        case TActionKind::M2Upload:
        case TActionKind::M2Download:
        case TActionKind::Open:
        case TActionKind::ExportAscii:
        case TActionKind::Pdf:
        case TActionKind::Print:
            return true;
        default:
            return false;
    }
}

std::string RefusedActionText(std::string_view actionAsWritten) {
    if (actionAsWritten.empty()) return NoActionText;
    return "Unknown action: " + std::string(actionAsWritten);
}

}  // namespace quelvin
