// Exchange copies: any bytes decrypted as a copy (with the key its trailer carries, else a fixed one), and
// any bytes taken as a study file's text, encrypted and decrypted back, which must give the same bytes.

#include "FuzzSupport.h"

#include "core/crypto/QuelEncoder.h"
#include "core/ini/AtomicFile.h"

#include <string>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

const std::string kKey = "fuzzkey";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    const std::string input = fuzzsupport::WriteScratch("fuzz.enc", data, size);
    const std::string target = fuzzsupport::FreshScratch("target.qvp");

    {
        TQuelEncoder decoder;
        decoder.Key = kKey;
        Try([&] { decoder.HasEmbeddedKey(input); });
        Try([&] { decoder.DecryptFile(input, target); });
    }

    // The same bytes as a study file sent and received: a copy that decrypts gives the bytes back.
    const std::string copy = fuzzsupport::FreshScratch("sent.enc");
    const std::string received = fuzzsupport::FreshScratch("received.qvp");
    TQuelEncoder encoder;
    encoder.Key = kKey;
    encoder.IncludeKey = size % 2 == 0;
    encoder.EncryptFile(input, copy);
    TQuelEncoder decoder;
    decoder.Key = kKey;
    bool decrypted = false;
    Try([&] {
        decoder.DecryptFile(copy, received);
        decrypted = true;
    });
    if (decrypted) {
        std::string back;
        if (!ReadWholeFile(received, back)) Fail("a decrypted copy was not written");
        if (back != std::string(reinterpret_cast<const char*>(data), size))
            Fail("a copy decrypts to other bytes");
        if (decoder.Key != kKey) Fail("the copy carried another key");
    }
    return 0;
}
