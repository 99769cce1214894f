// The older model's link: after a first byte of choices, the input as what the cable brings (FuzzCable.h)
// to a whole download (the handshake, the header block, the data blocks and the end byte); what the store
// then holds is saved as a new test of a fresh study file, as the program saves a download, and read back.

#include "FuzzCable.h"
#include "FuzzSupport.h"

#include "core/studyfile/QuelvinProFile.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/kestrelbox/KestrelboxCodec.h"
#include "monitor/savers/SaveKestrelboxDownload.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

void CheckStore(const TKestrelbox& link) {
    const int count = link.GetReadingCount();
    if (count < 0 || count > kKbMaxReadings) Fail("a reading count the store cannot hold");
    if (link.GetPatientID().size() > kKbPatientIDLength) Fail("a patient ID longer than its field");
    const TKbReading none{};
    for (const int i : {0, -1, kKbMaxReadings + 1})
        if (link.GetReading(i) != none) Fail("a reading outside the store is not empty");
    for (int i = 1; i <= kKbMaxReadings; i += 37) {
        const TKbReadingPlace place = KbReadingPlace(i);
        if (place.Block < 2 || place.Block > kKbBlocks || place.Offset < 0 ||
            place.Offset + static_cast<int>(kKbReadingSize) > static_cast<int>(kKbDataSize))
            Fail("a reading placed outside the data blocks");
    }
}

void Save(const TKestrelbox& link) {
    const std::string path = fuzzsupport::FreshScratch("kb.qvp");
    TQuelvinProFile study;
    SaveKestrelboxDownload(study, path, link);
    const int32_t count = study.GetReadingCount();
    if (count != link.GetReadingCount()) Fail("the saved test's count is not the header's");
    for (int32_t n = 1; n <= std::min(count, 12); ++n) {
        const TKbReading r = link.GetReading(n);
        const TBPRec rec = study.ReadReading(n);
        // The file keeps low bytes (a systolic value below the diastolic one reads as 256 more, but a
        // systolic of 0 is none and stays 0).
        if ((rec.Sys & 0xFF) != r[0] || rec.Dia != r[1] || rec.HR != r[2])
            Fail("a saved reading differs from the block's");
        if (r[0] == 0 && rec.Sys != 0) Fail("a systolic of 0 read back as a pressure");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    fuzzsupport::Reader input(data, size);
    const uint8_t choices = input.Byte();

    TKestrelbox link;
    fuzzsupport::VirtualClock clock;
    link.Link().SetClock(&clock);
    link.Link().SetOpener([&](int, uint32_t, std::string&) -> std::unique_ptr<Transport> {
        return std::make_unique<fuzzsupport::FuzzCable>(input, clock);
    });
    // With the events set a wrong byte is told to them; without, it raises.
    if ((choices & 1) != 0) {
        link.OnMismatch = [](int, int) {};
        link.OnBadChecksum = [](int, int) {};
    }
    int blocks = 0;
    link.OnBlock = [&](int block, int total) {
        if (block < 1 || block > kKbBlocks) Fail("a block number outside the store");
        if (total < 0 || total > kKbMaxReadings / kKbReadingsPerBlock + 2)
            Fail("a progress total out of range");
        ++blocks;
    };
    int result = -1;
    Try([&] {
        if (link.SetPort(1)) result = link.Download();
    });
    if (blocks > kKbBlocks) Fail("more blocks taken than the store holds");
    if (result == TKestrelbox::kComplete && blocks == 0) Fail("a complete download without a block");
    link.Link().SetPort(0);
    link.Link().SetClock(nullptr);

    CheckStore(link);
    Try([&] { Save(link); });
    return 0;
}
