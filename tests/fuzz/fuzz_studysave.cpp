// Saving into a damaged study: any bytes as a study file that the program then changes. Each change starts
// from the input's bytes: the conversion to "Format 2", a second-generation download and an older model's
// download appended by the savers, a test copied in from a good study and a test of it copied out. A change
// that fails must leave the file byte for byte as it was; one that succeeds leaves a file that opens (its
// CRC agrees) and holds what was written.

#include "FuzzSupport.h"

#include "core/ini/AtomicFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "monitor/kestrelbox/Kestrelbox.h"
#include "monitor/savers/SaveKestrelboxDownload.h"
#include "monitor/savers/SaveMerlo2Download.h"
#include "studyfile_lib/CloneStudy.h"
#include "studyfile_lib/LibStudyFile.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelvin;
using fuzzsupport::Fail;
using fuzzsupport::Try;

namespace {

std::string Bytes(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

using Step = std::function<void(const std::string& path)>;

// Runs `change` on a fresh copy of the input: a failure must leave the copy as it was; after a success
// `check` must pass without raising.
void Change(const uint8_t* data, std::size_t size, const char* what, const Step& change, const Step& check) {
    const std::string path = fuzzsupport::WriteScratch("save.qvp", data, size);
    bool passed = false;
    Try([&] {
        change(path);
        passed = true;
    });
    if (!passed) {
        if (Bytes(path) != std::string_view(reinterpret_cast<const char*>(data), size)) Fail(what);
        return;
    }
    try {
        check(path);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a file the change left does not read back");
    }
}

// The file opens again without a CRC error, and its new test is `test` with `count` readings.
void CheckSaved(const std::string& path, int32_t test, int32_t count) {
    TQuelvinProFile file;
    file.Open(path);
    file.SetTestNumber(test);
    if (file.GetReadingCount() != count) Fail("a saved test does not hold its readings");
    for (int32_t n = 1; n <= count; ++n) file.ReadReading(n);
}

// The patient's record as a write of it leaves it: the single texts without NUL, TAB and blanks at their
// ends.
TQuelvinProPatientData AsWritten(TQuelvinProPatientData data) {
    for (std::string* text : {&data.Name, &data.ID, &data.Phone, &data.Race, &data.Gender, &data.Birthday,
                              &data.Height, &data.Weight}) {
        const std::string_view blanks(" \t\0", 3);
        const std::size_t first = text->find_first_not_of(blanks);
        *text = first == std::string::npos ? std::string()
                                           : text->substr(first, text->find_last_not_of(blanks) - first + 1);
    }
    return data;
}

TM2UploadRecord Merlo2Record(uint16_t count) {
    TM2UploadRecord record{};
    record.Timestamps[0] = TM2DateTime{0, 10, 30, 0, 2, 10, 2010, 1};
    record.ReadingCount = count;
    return record;
}

std::string MakeGoodStudy() {
    const std::string path = fuzzsupport::FreshScratch("good.qvp");
    TQuelvinProFile study;
    std::vector<TM2DllBPRec> readings = {{125, 80, 95, 70, 10, 40, 0, 0, 1},
                                         {131, 84, 99, 72, 11, 0, 0, 0, 1}};
    Merlo2SaveInputs inputs;
    inputs.Now = [] { return EncodeDate(2025, 6, 15); };
    SaveMerlo2Download(study, path, Merlo2Record(2), readings, inputs);
    TQuelvinProPatientData patient;
    patient.Name = "Good, Study";
    study.SetPatientData(patient);
    study.WriteFileCRC(0);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    const uint8_t last = size > 0 ? data[size - 1] : 0;

    // Conversion: the personal texts read as a write of them leaves them.
    TQuelvinProPatientData before;
    bool read = false;
    Change(
        data, size, "a failed conversion changed the file",
        [&](const std::string& path) {
            TQuelvinProFile file;
            file.Open(path);
            Try([&] {
                before = file.GetPatientData();
                read = true;
            });
            file.ConvertToFormat2();
        },
        [&](const std::string& path) {
            TQuelvinProFile again;
            again.Open(path);
            if (!again.IsFormat2()) Fail("a converted file is not Format 2");
            if (read && again.GetPatientData() != AsWritten(before))
                Fail("the conversion changed the patient's texts");
        });

    // A second-generation download of up to five readings appended.
    const uint16_t count = last % 6;
    int32_t test = 0;
    Change(
        data, size, "a failed save of a download changed the file",
        [&](const std::string& path) {
            std::vector<TM2DllBPRec> readings;
            for (uint16_t i = 0; i < count; ++i)
                readings.push_back(
                    {static_cast<uint8_t>(120 + i), 80, 95, 70, static_cast<uint8_t>(10 + i), 15, 0, 0, 1});
            Merlo2SaveInputs inputs;
            inputs.Device = last & 4;
            inputs.Now = [] { return EncodeDate(2025, 6, 15); };
            TQuelvinProFile study;
            SaveMerlo2Download(study, path, Merlo2Record(count), readings, inputs);
            test = study.TestNumber();
        },
        [&](const std::string& path) { CheckSaved(path, test, count); });

    // The older model's download with nothing received: a test of no readings.
    Change(
        data, size, "a failed save of an empty download changed the file",
        [&](const std::string& path) {
            TKestrelbox link;
            TQuelvinProFile study;
            SaveKestrelboxDownload(study, path, link);
            test = study.TestNumber();
        },
        [&](const std::string& path) { CheckSaved(path, test, 0); });

    // A good study's test copied into this one, and this one's first test copied into a fresh file.
    static const std::string good = MakeGoodStudy();
    Change(
        data, size, "a failed copy into the file changed it",
        [&](const std::string& path) {
            qvp::QuelvinProLibFile source, destination;
            source.Open(good);
            source.SetTestNumber(1);
            destination.Open(path);
            qvp::CloneStudy(source, destination, (last & 8) != 0, (last & 16) != 0);
            test = destination.TestNumber();
        },
        [&](const std::string& path) { CheckSaved(path, test, 2); });
    Change(
        data, size, "a failed copy within the file changed it",
        [&](const std::string& path) {
            qvp::QuelvinProLibFile file;
            file.Open(path);
            file.SetTestNumber(1);
            qvp::CloneStudy(file, file, false, true);
        },
        [&](const std::string& path) {
            TQuelvinProFile again;
            again.Open(path);
        });
    {
        const std::string path = fuzzsupport::WriteScratch("save.qvp", data, size);
        const std::string copy = fuzzsupport::FreshScratch("copy.qvp");
        Try([&] {
            qvp::QuelvinProLibFile source, destination;
            source.Open(path);
            source.SetTestNumber(1);
            destination.Open(copy);
            qvp::CloneStudy(source, destination, true, false);
            TQuelvinProFile check;
            check.Open(copy);
        });
    }
    return 0;
}
