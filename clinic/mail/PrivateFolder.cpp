/*
 * Makes a fresh folder under the system's temporary folder and removes it, contents included, in
 * the destructor.
 */
#include "clinic/mail/PrivateFolder.h"

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <system_error>

namespace quelvin {

PrivateFolder::PrivateFolder(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::string pattern = (temp / (prefix + "XXXXXX")).string();
    // mkdtemp fills in the six X in place; on failure path_ stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

}  // namespace quelvin
