#pragma once
// Windows-1252 bytes (the core's texts and the language library's) to and from QString; only the platform
// layer converts.

#include <QString>

#include <string>
#include <string_view>

namespace quelvin {

QString FromCp1252(std::string_view bytes);
// Characters the code page lacks become "?".
std::string ToCp1252(const QString& text);

}  // namespace quelvin
