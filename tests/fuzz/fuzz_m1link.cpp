// The first-generation link: the input as what the cable brings (FuzzCable.h) to a wake-up, the information
// block and a read of every memory block; then the input as the memory image itself (block after block,
// zeros past its end), whose two record streams are merged and saved as a new test of a fresh study file;
// and the first bytes as the choices of the program-study dialog, checked and built into an image.

#include "FuzzCable.h"
#include "FuzzSupport.h"

#include "core/studyfile/QuelvinProFile.h"
#include "core/text/DateTime.h"
#include "monitor/merlo1/M1Codec.h"
#include "monitor/merlo1/M1MemoryImage.h"
#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/savers/SaveMerlo1Download.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

// Three records in each of blocks 8-247: a stream of a program-study run.
constexpr int kRecordSlots = 3 * (kM1BlockCount - kM1FirstRecordBlock);

// The records a stream starting at `start` can reach: each stream runs from its start block (the low byte of
// the header's word, any block) to block 247, so a damaged header may let them overlap or take in the header.
int StreamRecords(uint16_t start) {
    return 3 * std::max(0, kM1BlockCount - (start & 0xFF));
}

const TDateTime kPresent = EncodeDate(2025, 3, 10) + EncodeTime(8, 0, 0, 0);

void ReadThroughCable(TMerlo1Object& link, const uint8_t* data, std::size_t size) {
    fuzzsupport::Reader input(data, size);
    fuzzsupport::VirtualClock clock;
    link.Link().SetClock(&clock);
    link.Link().SetOpener([&](int, uint32_t, std::string&) -> std::unique_ptr<Transport> {
        return std::make_unique<fuzzsupport::FuzzCable>(input, clock);
    });
    Try([&] {
        link.SetPort(1);
        if (!link.WakeUp()) return;
        TM1InfoSummary summary{};
        link.ReadInfo(summary);
        link.ReadBlocks(0, kM1LastBlock);
    });
    link.Link().SetPort(0);
    link.Link().SetClock(nullptr);
}

// The merged streams end, and hold no more readings and events than their records.
int MergedReadings(TMerlo1Object& link) {
    const int records =
        StreamRecords(link.Image().FirstStreamStart()) + StreamRecords(link.Image().SecondStreamStart());
    const int count = link.ReadingCount();
    if (count < 0 || count > records) Fail("more readings than the streams have records");
    int readings = 0;
    int walked = 0;
    TM1DecodedRecord decoded;
    TBPRec rec;
    for (link.FirstReading(decoded); decoded.Kind != 0; link.NextReading(decoded)) {
        if (++walked > records) Fail("the merge of the streams does not end");
        if (TQuelvinProFile::Merlo1RecordToBPRec(decoded, rec)) ++readings;
    }
    if (readings > count) Fail("more readings merged than counted");
    return readings;
}

void SaveImage(TMerlo1Object& link, const uint8_t* data, std::size_t size) {
    for (int b = 0; b < kM1BlockCount; ++b) {
        TM1BlockData& block = link.Image().Block(b).Data;
        for (int i = 0; i < kM1BlockSize; ++i) {
            const std::size_t at = static_cast<std::size_t>(b * kM1BlockSize + i);
            block[static_cast<std::size_t>(i)] = at < size ? data[at] : 0;
        }
    }
    const int readings = MergedReadings(link);

    const std::string path = fuzzsupport::FreshScratch("m1.qvp");
    TQuelvinProFile study;
    SaveMerlo1Download(study, path, link);
    if (study.TestNumber() != 1 || study.GetReadingCount() != readings)
        Fail("the saved test does not hold the merged readings");
    for (int32_t n = 1; n <= std::min(readings, 8); ++n) study.ReadReading(n);
}

void BuildUpload(const uint8_t* data, std::size_t size) {
    fuzzsupport::Reader in(data, size);
    TM1UploadValues values;
    values.AwakeTimeIndex = in.Byte() % 48;
    values.AsleepTimeIndex = in.Byte() % 48;
    values.SpecialStartIndex = in.Byte() % 50;
    values.SpecialEndIndex = in.Byte() % 50;
    values.AwakeIntervalIndex = in.Byte() % 10;
    values.AsleepIntervalIndex = in.Byte() % 10;
    values.SpecialIntervalIndex = in.Byte() % 11;
    values.DisplayIndex = in.Byte() % 2;
    values.MaxPressure = in.U16() % 400;
    values.TestHours = in.Byte();
    values.PatientName = in.Short();
    values.PatientID = in.Short();
    int refused = 0;
    bool checked = false;
    Try([&] {
        refused = CheckSchedule(values, kPresent);
        checked = true;
    });
    TM1Memory image;
    bool built = false;
    Try([&] {
        BuildMemoryImage(image, values, kPresent);
        built = true;
    });
    if (checked && refused == 0 && !built && values.MaxPressure >= kM1MinPressure &&
        values.MaxPressure <= kM1MaxPressure)
        Fail("a schedule the check accepts was not built");
    if (built) {
        if (image.GetPatientName().size() > TM1Memory::kPatientNameLength ||
            image.GetPatientID().size() > TM1Memory::kPatientIDLength)
            Fail("a patient text runs past its blocks");
        TM1DecodedRecord decoded;
        for (int n = 0; n < kRecordSlots; ++n)
            image.DecodeRecordAt(image.FirstStreamStart(), n, 2025, decoded);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    TMerlo1Object link;
    link.SetPresentTime([] { return kPresent; });
    ReadThroughCable(link, data, size);
    Try([&] { SaveImage(link, data, size); });
    BuildUpload(data, size);
    return 0;
}
