// qvp-demo-data <folder>: writes the demo's study files into the folder (made when missing). A name that is
// already taken is left as it is, so a second run changes nothing and a user's file is never replaced.
#include "tools/demo_data/DemoStudies.h"

#include "core/fs/NewFiles.h"
#include "core/studyfile/QuelvinProFile.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A hidden scratch folder beside the targets (same file system), removed with what it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& parent) {
        std::string name = (parent / ".qvp-demo-data-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            throw fs::filesystem_error("cannot make a scratch folder", parent,
                                       std::error_code(errno, std::generic_category()));
        path_ = name;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool Taken(const fs::path& target) {
    std::error_code ec;
    return fs::symlink_status(target, ec).type() != fs::file_type::not_found;
}

// Builds the file complete and signed in the scratch folder, one commit, then gives it its name by a hard
// link, which fails rather than replace a file that appeared meanwhile.
bool WriteStudy(const demodata::DemoStudy& study, const fs::path& scratch, const fs::path& target) {
    const fs::path built = scratch / study.FileName;
    {
        quelvin::TQuelvinProFile file;
        file.Open(built.string());
        auto batch = file.Batch();
        study.Write(file);
        file.WriteFileCRC(0);
    }
    std::error_code ec;
    fs::create_hard_link(built, target, ec);
    if (ec == std::errc::file_exists) return false;
    if (ec) throw fs::filesystem_error("cannot name the study file", built, target, ec);
    return true;
}

int Usage(std::ostream& out, int status) {
    out << "Usage: qvp-demo-data FOLDER\n"
           "Writes the demo's study files into FOLDER (made when missing); names already taken are kept.\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h"))
        return Usage(std::cout, 0);
    if (argc != 2 || argv[1][0] == '\0') return Usage(std::cerr, 2);
    try {
        const fs::path folder = argv[1];
        // A folder for shared files: the clinic's group may enter it, others may not.
        if (const int error = quelvin::MakeFolders(folder.string(), quelvin::FileKind::SharedFolder);
            error != 0)
            throw fs::filesystem_error("cannot make the folder", folder,
                                       std::error_code(error, std::generic_category()));
        std::unique_ptr<ScratchFolder> scratch;
        for (const demodata::DemoStudy& study : demodata::DemoStudies()) {
            const fs::path target = folder / study.FileName;
            if (Taken(target)) {
                std::cout << "kept    " << target.string() << "\n";
                continue;
            }
            if (!scratch) scratch = std::make_unique<ScratchFolder>(folder);
            const bool written = WriteStudy(study, scratch->path(), target);
            std::cout << (written ? "written " : "kept    ") << target.string() << " (" << study.What
                      << ")\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "qvp-demo-data: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
