#pragma once
// TQuelEncoder: encrypted exchange copies of study files (".enc", sent by e-mail) and their way back.
// A copy is the header "ABP Data File\r\n[<body length>]\r\n", the study file encrypted in OFB mode with
// key and IV both set from Key, and optionally a trailer: "KEY:" + Key encrypted under the exchange pass
// phrase, so that the receiving program can open the copy without asking for the key.

#include "core/crypto/Twofish.h"

#include <string>
#include <vector>

namespace quelvin {

class TQuelEncoder : public TTwofish {
public:
    TQuelEncoder();
    ~TQuelEncoder() override;

    std::string Key;         // the exchange key, set by the caller
    bool IncludeKey = true;  // write the key trailer
    std::string Extension = "enc";

    // Reads the source whole and writes the copy through a temporary file and a rename; a new copy is the
    // owner's alone (0600): it may carry its key, and it only waits to be sent.
    void EncryptFile(const std::string& sourcePath, const std::string& copyPath);

    // Copies each source to folder + "/" + its file name + "." + Extension. The folder is made absolute and
    // created with its parents (each new one the owner's alone, 0700); false (both lists empty) when that
    // fails. Otherwise true, with a copy path and "Ok" or "Failed" for each source, by position; a single
    // file's failure never raises.
    bool EncryptFiles(const std::vector<std::string>& sourcePaths, std::vector<std::string>& copyPaths,
                      const std::string& folder, std::vector<std::string>& results);

    // Uses the key the trailer carries, else Key; afterwards Key holds the key used. The target is written
    // (temporary file and rename) only when the body decrypts to a study file's text; otherwise
    // "Wrong key or damaged copy" is raised and an existing target keeps its bytes.
    void DecryptFile(const std::string& copyPath, const std::string& targetPath);

    // Whether the copy has a trailer that decrypts to a text beginning with "KEY:".
    bool HasEmbeddedKey(const std::string& copyPath);

private:
    struct Copy;
    void ReadCopy(const std::string& copyPath, Copy& copy);
};

}  // namespace quelvin
