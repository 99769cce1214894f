// The older product's file: any bytes loaded by the reader, once raising and once with an error handler
// (which keeps what was read so far), every record read back, and what the second load kept imported as a
// new test of a fresh study file.

#include "FuzzSupport.h"

#include "core/studyfile/QuelvinFile.h"
#include "core/studyfile/QuelvinProFile.h"

#include <string>

using namespace quelvin;
using fuzzsupport::Try;

namespace {

void ReadRecords(const TQuelvinFile& old) {
    const int count = old.GetRecordCount();
    for (int n = 0; n <= count + 1; ++n) Try([&] { old.GetRecord(n); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    const std::string path = fuzzsupport::WriteScratch("fuzz.old", data, size);

    TQuelvinFile raising;
    raising.FileName = path;
    raising.Signatures = TQuelvinFile::LibrarySignatures();
    Try([&] { raising.Load(); });
    ReadRecords(raising);

    TQuelvinFile tolerant;
    tolerant.FileName = path;
    tolerant.Signatures = TQuelvinFile::LibrarySignatures();
    tolerant.OnError = [](int, const std::string&) {};
    Try([&] { tolerant.Load(); });
    ReadRecords(tolerant);

    TQuelvinProFile study;
    study.Open(fuzzsupport::FreshScratch("import.qvp"));
    Try([&] { study.ImportOldFileData(tolerant); });
    return 0;
}
