/*
 * Maps value numbers 1..10 to fixed field names and to the matching entries of a loaded value
 * block.
 */
#include "core/runtime/FileVersionInfo.h"

namespace quelvin {

const TFileVersionInfo FileVersionInfo;

const char* TFileVersionInfo::ValueName(int number) {
    static const char* const kNames[] = {
        "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
        "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments"};
    // Numbers outside 1..10 give "" instead of indexing past the table.
    return number >= 1 && number <= 10 ? kNames[number - 1] : "";
}

void TFileVersionInfo::GetValue(int number, std::string& value) const {
    // With no block or an out-of-range number, `value` is left as the caller passed it.
    if (block_ == nullptr || number < 1 || number > 10) return;
    const char* text = block_->Values[static_cast<size_t>(number - 1)];
    value = text != nullptr ? text : "";
}

}  // namespace quelvin
