#pragma once
// What the browser's scan shows of a study file (patient name, ID, number of tests, format, whether it opens
// with its CRC checked), taken two ways that give the same answer: a light read over the bytes of the one
// read of the file, which looks only at the lines the row needs, and the full open through TQuelvinProFile.
// The light read leaves every file it cannot answer for exactly (a CRC that differs or does not read, a value
// whose reading raises) to the full open.

#include "core/studyfile/PatientFileList.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelvin {

class TQuelvinProFile;
class TStringEncoder;

// Decrypts personal texts as TQuelvinProFile does, with the field keys in force; one per scan.
class FieldDecrypter {
public:
    FieldDecrypter();
    ~FieldDecrypter();
    FieldDecrypter(const FieldDecrypter&) = delete;
    FieldDecrypter& operator=(const FieldDecrypter&) = delete;

    // A value without the encrypted texts' prefix comes back as it is; raises what decryption raises.
    std::string Decrypt(std::string_view value);

private:
    std::unique_ptr<TStringEncoder> encoder_;
    std::string key_;
    std::string iv_;
};

// The facts of a study file from `bytes`, the whole file as read once: none when the full open must decide
// (the stored CRC differs from the bytes' or is no hexadecimal number, a test's "Count" or the first test's
// dates do not read, a personal text does not decrypt).
std::optional<PatientFileFacts> LightStudyFacts(std::string_view bytes, FieldDecrypter& decrypter);

// The facts through the full open of `path` with `study` (left closed), on its first test, as the index and
// the scan took them before: Opened false when the open raises, DataRead false when the patient data does;
// `failure`, when given, receives the exception's text then.
PatientFileFacts FullStudyFacts(TQuelvinProFile& study, const std::string& path,
                                std::string* failure = nullptr);

}  // namespace quelvin
