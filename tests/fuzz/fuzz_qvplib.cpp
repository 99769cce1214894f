// The study-file library's exports as an outside program calls them, over any bytes opened as a study file
// and as a file of the older product: every reader for the first and the last test, each output text into
// a buffer of exactly its cap (so a byte past it is one the sanitizer sees), GetTextFieldEx at several caps
// against the whole text, the counts against the readings that read; then a new test, the patient name and a
// copy of a test, which must each leave the file whole or as it was.

#include "FuzzSupport.h"

#include "core/ini/AtomicFile.h"
#include "studyfile_lib/include/qvp_dll_proj.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using fuzzsupport::Fail;

namespace {

constexpr uint16_t kSlot = 0;

struct Text {
    std::vector<char> buffer = std::vector<char>(QVP_TEXT_CAP, '\x7f');
    char* get() { return buffer.data(); }
    std::string str() const {
        const auto end = std::find(buffer.begin(), buffer.end(), '\0');
        if (end == buffer.end()) Fail("an output text without its NUL within the cap");
        return std::string(buffer.begin(), end);
    }
};

// Every cap cuts the whole text at cap - 1 and ends it with a NUL; nothing is written for cap 0.
void CheckTextField(uint16_t test, uint16_t n, int32_t field) {
    std::vector<char> whole(QVP_TEXT_CAP * 4);
    const int32_t length =
        GetTextFieldEx(kSlot, test, n, field, whole.data(), static_cast<uint32_t>(whole.size()));
    if (length < 0) return;
    if (static_cast<std::size_t>(length) >= whole.size()) return;  // longer than the check's own buffer
    if (std::strlen(whole.data()) != static_cast<std::size_t>(length) &&
        std::memchr(whole.data(), 0, static_cast<std::size_t>(length)) == nullptr)
        Fail("GetTextFieldEx's length is not its text's");
    for (const uint32_t cap : {1u, 2u, 7u, 64u}) {
        std::vector<char> cut(cap, '\x7f');
        if (GetTextFieldEx(kSlot, test, n, field, cut.data(), cap) != length)
            Fail("GetTextFieldEx's length depends on the cap");
        const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(length), cap - 1);
        if (cut[kept] != '\0' || std::memcmp(cut.data(), whole.data(), kept) != 0)
            Fail("a cut text is not the whole text's start");
    }
    if (GetTextFieldEx(kSlot, test, n, field, nullptr, 0) != length)
        Fail("GetTextFieldEx without a buffer gives another length");
}

void ReadTest(uint16_t test) {
    Text a, b, c, d, e;
    GetM2PatientName(kSlot, test, a.get(), b.get());
    uint8_t record[109];
    GetM2Config(kSlot, test, record);
    uint16_t times[12];
    GetStudyTimes(kSlot, test, times);
    // A text is written, with its NUL, when its export succeeds.
    if (GetPhysicianNames(kSlot, a.get(), b.get()) == QVP_SUCCESS) (void)a.str(), (void)b.str();
    if (GetClinicalInterp(kSlot, c.get()) == QVP_SUCCESS) (void)c.str();
    if (GetMedications(kSlot, d.get()) == QVP_SUCCESS) (void)d.str();
    if (GetDrComments(kSlot, e.get()) == QVP_SUCCESS) (void)e.str();

    int readable = 0, valid = 0;
    for (uint16_t n = 0; n <= 40; ++n) {
        TBPRec rec{};
        Text comment;
        if (GetBP(kSlot, test, n, &rec, comment.get()) == QVP_SUCCESS) {
            ++readable;
            (void)comment.str();
            if (rec.Status == 0 && rec.Sys != 0 && rec.Dia != 0) ++valid;
        }
        uint16_t awake = 0;
        BPIsAwake(kSlot, test, n, &awake);
        if (n < 4) CheckTextField(test, n, QVP_FIELD_READING_COMMENT);
    }
    for (const uint16_t invalid : {uint16_t{0}, uint16_t{1}}) {
        const int both = GetBPCount(kSlot, test, invalid, 1, 1);
        const int awake = GetBPCount(kSlot, test, invalid, 1, 0);
        const int asleep = GetBPCount(kSlot, test, invalid, 0, 1);
        if (awake + asleep != both) Fail("awake and asleep readings do not add up");
        if (invalid == 0 && readable < 40 && both > readable) Fail("more valid readings counted than read");
    }
    (void)valid;
    int16_t t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    GetThresholds(kSlot, &t1, &t2, &t3, &t4);
    for (int32_t field = 0; field <= 18; ++field) CheckTextField(test, 1, field);
}

std::string Bytes(const std::string& path) {
    std::string bytes;
    quelvin::ReadWholeFile(path, bytes);
    return bytes;
}

// A save that fails leaves the file as it was; one that changed a file that opened leaves one that opens
// (the CRC it certified agrees). `failed`: the export said it failed.
bool gOpenedBefore = false;
void CheckSave(bool failed, const std::string& path, const std::string& before, const char* what) {
    if (Bytes(path) == before) return;
    if (failed) Fail(what);
    if (gOpenedBefore && OpenQVPFile(1, path.c_str()) == QVP_OPEN_FAILED) Fail(what);
    OpenQVPFile(1, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzsupport::InstallFuzzEnvironment();
    static const bool started = [] {
        // The library installs the keys beside it on its first call; the fuzz keys stand from then on.
        uint16_t none = 0;
        GetStudyCount(kSlot, &none);
        fuzzsupport::ResetKeys();
        return true;
    }();
    (void)started;
    const std::string path = fuzzsupport::WriteScratch("lib.qvp", data, size);

    const uint16_t opened = OpenQVPFile(kSlot, path.c_str());
    gOpenedBefore = opened != QVP_OPEN_FAILED;
    uint16_t current = 0;
    GetStudyCount(kSlot, &current);
    Text name, id, address, phone, race, gender, birthday, height, weight;
    if (GetPatientName(kSlot, name.get(), id.get()) == QVP_SUCCESS) (void)name.str(), (void)id.str();
    if (GetPatientDemographics(kSlot, address.get(), phone.get(), race.get(), gender.get(), birthday.get(),
                               height.get(), weight.get()) == QVP_SUCCESS)
        for (Text* t : {&address, &phone, &race, &gender, &birthday, &height, &weight}) (void)t->str();
    const uint16_t tests = opened == QVP_OPEN_FAILED ? 1 : opened;
    ReadTest(1);
    if (tests > 1 && tests <= 9999) ReadTest(tests);

    // Saves, each from the input's bytes.
    const std::string before(reinterpret_cast<const char*>(data), size);
    OpenQVPFile(kSlot, path.c_str());
    // NewTest answers the number of tests, also 0: it has no failure of its own to report.
    NewTest(kSlot);
    CheckSave(false, path, before, "NewTest left a damaged file");
    fuzzsupport::WriteScratch("lib.qvp", data, size);
    OpenQVPFile(kSlot, path.c_str());
    CheckSave(SetPatientName(kSlot, "Fuzz, Patient", "ID-1") != QVP_SUCCESS, path, before,
              "SetPatientName left a damaged file");
    fuzzsupport::WriteScratch("lib.qvp", data, size);
    OpenQVPFile(kSlot, path.c_str());
    CheckSave(CloneStudy(kSlot, 1, 1, 0) != QVP_SUCCESS, path, before, "CloneStudy left a damaged file");
    OpenQVPFile(kSlot, "");

    // The same bytes as a file of the older product; the new study goes beside it.
    const std::string old = fuzzsupport::WriteScratch("old.txt", data, size);
    fuzzsupport::FreshScratch("old.txt.qvp");
    if (OpenQZWFile(kSlot, old.c_str()) == QVP_SUCCESS) {
        uint16_t test = 0;
        if (GetStudyCount(kSlot, &test) != QVP_SUCCESS || test != 1)
            Fail("a converted file is not on its first test");
        ReadTest(1);
    }
    OpenQVPFile(kSlot, "");
    return 0;
}
