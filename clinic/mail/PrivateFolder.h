#pragma once
// A folder of this sending's own: made under the system's temporary folder with mode 0700 (mkdtemp), and
// removed with its content when the object ends, on every path out of the sending.

#include <string>

namespace quelvin {

class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace quelvin
