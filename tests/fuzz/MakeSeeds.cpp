// Writes the generated part of the seed corpus: small valid inputs of every target, made through the
// formats' own writers where the bytes carry checksums or cipher text, and spelled out where they are text.
// Usage: fuzz_make_seeds <corpus folder>   (writes <corpus folder>/<target>/seed-*; run from any folder)

#include "FuzzSupport.h"

#include "core/crypto/QuelEncoder.h"
#include "core/ini/AtomicFile.h"
#include "core/runtime/ResourceTable.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "monitor_link/RecordCrc.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quelvin;
namespace fs = std::filesystem;

namespace {

fs::path gCorpus;

void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = gCorpus / target;
    fs::create_directories(folder);
    std::ofstream out(folder / ("seed-" + name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write seed " + name);
}

std::string Slurp(const std::string& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

void IniSeeds() {
    Put("ini", "basic.ini",
        "; settings\r\n[Section]\r\nKey=Value\r\nOther = \"quoted\"\r\n\r\n[Second]\r\nA=1\r\nA=2\r\n");
    Put("ini", "preamble-lf.ini", "top line\nkey=outside\n[ Spaced ]\nk=v\n[spaced]\ndup=x\n\n[Last]\n");
    Put("ini", "odd-lines.ini",
        "[A]\rB=1\r\n[B]x\r\n=novalue\r\nnokey\r\n;c=d\r\n  [C] \r\nq='single'\r\n[D");
}

TBPRec Reading(int i, uint8_t status) {
    TBPRec r;
    r.Sys = static_cast<uint16_t>(110 + i);
    r.Dia = static_cast<uint16_t>(70 + i % 9);
    r.HR = 64;
    r.MAP = ReadingMAP(r.Sys, r.Dia);
    r.Hour = static_cast<uint8_t>((7 + i) % 24);
    r.Minute = static_cast<uint8_t>(i * 7 % 60);
    r.Month = 3;
    r.Day = static_cast<uint8_t>(1 + (7 + i) / 24);
    r.Year = 24;
    r.Status = status;
    return r;
}

// Three tests (second generation with notes and calipers, first generation, older model) and a patient.
std::string FullStudyFile(const std::string& path) {
    {
        TQuelvinProFile file;
        file.Open(path);
        auto batch = file.Batch();
        TQuelvinProPatientData patient;
        patient.Name = "Doe, Jane";
        patient.ID = "ID-42";
        patient.Address[0] = "1 Main Street";
        patient.Phone = "555-0100";
        patient.Gender = "F";
        patient.Birthday = "01/02/1960";
        patient.AwakeSysThresh = 135;
        file.SetPatientData(patient);

        file.SelectNewTest();
        TMerlo2ConfigRec merlo2{};
        merlo2[Merlo2ConfigOfs::AwakeHour] = 7;
        merlo2[Merlo2ConfigOfs::AsleepHour] = 22;
        file.SetMerlo2Config(merlo2);
        const int count = 12;
        for (int i = 1; i <= count; ++i) {
            file.WriteReading(i, Reading(i, static_cast<uint8_t>(i % 4 == 0 ? 1 : 0)));
            if (i % 5 == 0) file.SetReadingComment(i, "comment " + std::to_string(i));
        }
        file.SetReadingCount(count);
        file.SetTestBeginDate(TQuelvinProFile::EncodeReadingTime(24, 3, 1, 8, 0));
        file.SetTestEndDate(TQuelvinProFile::EncodeReadingTime(24, 3, 1, 19, 0));
        file.SetReferringPhysician("Dr. Who");
        file.SetMedications({"aspirin", "", "water"});
        file.SetStudyReason(2, "follow-up");
        file.SetPreStudyReadings(1, 130, 85, 128, 84, TQuelvinProFile::EncodeReadingTime(24, 2, 28, 9, 0));
        TCalipersList calipers;
        calipers.Add({TQuelvinProFile::EncodeReadingTime(24, 3, 1, 9, 0),
                      TQuelvinProFile::EncodeReadingTime(24, 3, 1, 11, 0), true, "Morning"});
        file.SaveCalipers(calipers);

        file.SelectNewTest();
        TMerlo1ConfigRec merlo1{};
        file.SetMerlo1Config(merlo1);
        for (int i = 1; i <= 3; ++i) file.WriteReading(i, Reading(i, 0));
        file.SetReadingCount(3);

        file.SelectNewTest();
        TKestrelboxConfigRec kestrel{};
        file.SetKestrelboxConfig(kestrel);
        file.WriteReading(1, Reading(1, 2));
        file.SetReadingCount(1);
        file.SetFormat2Signature();
        file.WriteFileCRC(0);
    }
    return Slurp(path);
}

void StudyFileSeeds(const std::string& scratch) {
    Put("studyfile", "full.qvp", FullStudyFile(scratch + "/full.qvp"));
    // Plain texts of an unconverted file, a count beyond the readings stored, no CRC.
    Put("studyfile", "plain.qvp",
        "[PATIENT]\r\nName=Plain Patient\r\nID=7\r\nAddress1=Street\r\n[TEST 1]\r\nCount=3\r\n"
        "TestBeginDate=03/01/2024 08:00:00\r\nReferring Physician=Dr. No\r\n");
}

std::string OldFile(int amuType, int records) {
    std::string text =
        "Quelvin 1.7\r\nDoe, John\t: Patient name\r\n03/01/2004\t: Date\r\nID-7\t: Patient ID\r\n"
        "555-0101\t: Telephone\r\n";
    for (int i = 1; i <= TQuelvinFile::NumericFieldCount; ++i) {
        int value = 0;
        if (i == TQuelvinFile::AmuType) value = amuType;
        if (i == TQuelvinFile::CycleNo) value = records % 256;
        if (i == TQuelvinFile::TparOn && amuType == 3) value = records / 256;
        if (i == TQuelvinFile::StYear) value = 4;
        if (i == TQuelvinFile::NumPeriods) value = 2;
        if (i == TQuelvinFile::FromHr) value = 7;
        if (i == TQuelvinFile::ToHr) value = 22;
        text += std::to_string(value) + "\t: " + TQuelvinFile::NumericFieldLabel(i) + "\r\n";
    }
    for (int n = 1; n <= records; ++n) {
        text += std::to_string(n) + "\t0\t" + std::to_string(120 + n) + "\t80\t70\t0\tA\t" +
                std::to_string(8 + n % 12) + "\t15\t3\t1\t0";
        if (n % 2 == 0) text += "\tcomment " + std::to_string(n);
        text += "\r\n";
    }
    return text;
}

void OldFileSeeds() {
    Put("oldfile", "type1.txt", OldFile(1, 3));
    Put("oldfile", "type3.txt", OldFile(3, 5));
}

void ExchangeSeeds(const std::string& scratch) {
    const std::string study = scratch + "/full.qvp";
    auto make = [&](const std::string& name, const std::string& key, bool includeKey) {
        TQuelEncoder encoder;
        encoder.Key = key;
        encoder.IncludeKey = includeKey;
        encoder.EncryptFile(study, scratch + "/copy.enc");
        Put("exchange", name, Slurp(scratch + "/copy.enc"));
    };
    make("with-key.enc", "fuzzkey", true);
    make("no-key.enc", "fuzzkey", false);
    make("other-key.enc", "otherkey", false);
    Put("exchange", "empty-body.enc", "ABP Data File\r\n[0]\r\n");
}

void CommandFileSeeds() {
    Put("commandfile", "program.cmd",
        "[Action]\r\nAction=Program\r\nPatient File=patient.qvp\r\nTest Number=2\r\nSerial Port=0x3\r\n"
        "Automatic Dialog=0\r\n[Data]\r\nPatient Name=Doe, Jane\r\nPatient ID=42\r\nPatient Address1=Street "
        "1\r\n"
        "Patient Address3=Town\r\nMax Pressure=220\r\nAwake Time=7:30 AM\r\nAsleep Time=22.15\r\n"
        "Special Start Time=12:00:00 pm\r\nSpecial End Time=13:00\r\nAwake Interval=20\r\nAuto Start "
        "Study=1\r\n"
        "Export Delimiter=59\r\nExport All Omitted=yes\r\nInterpretation1=normal\r\n");
    Put("commandfile", "export.cmd",
        "[action]\nACTION=export\noutput file=out.csv\nresult file=result.ini\n[DATA]\nreport format=pdf\n"
        "override all=1\nexport quote strings=0\n");
}

std::string Frame(const std::vector<uint8_t>& payload) {
    std::string frame = ">";
    frame += static_cast<char>(payload.size() + 3);
    unsigned sum = '>' + static_cast<unsigned>(payload.size() + 3);
    for (const uint8_t b : payload) {
        frame += static_cast<char>(b);
        sum += b;
    }
    frame += static_cast<char>((256 - (sum & 0xFF)) & 0xFF);
    return frame;
}

void LinkSeeds() {
    // A reading, a schedule entry (BCD 07:30, interval 15) and a timestamp (BCD 08:05 on 24-03-01), sealed.
    const auto reading = m2link::SealRecord({120, 80, 93, 70, 0xE0, 0x01, 0});
    const auto schedule = m2link::SealRecord({0x07, 0x30, 0, 0, 15, 1, 0});
    const auto stamp = m2link::SealRecord({0x08, 0x05, 0, 0, 0x03, 0x01, 0x24});
    std::vector<uint8_t> records(stamp.begin(), stamp.end());
    records.insert(records.end(), reading.begin(), reading.end());
    records.insert(records.end(), schedule.begin(), schedule.end());
    Put("link", "records.bin", Frame(records));
    Put("link", "stream.bin", "noise" + Frame({0x41}) + ">\x05zz" + Frame({1, 2, 3, 4}) + ">\x02");
}

void Append32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void TableSeeds() {
    std::string t;
    Append32(t, QRT_MAGIC);
    Append32(t, QRT_ABI_VERSION);
    Append32(t, QRT_CODE_PAGE_1252);
    t += '\x02';  // texts
    t += '\x05';  // resources
    auto text = [&](uint32_t number, const std::string& bytes) {
        Append32(t, number);
        t += static_cast<char>(bytes.size());
        t += bytes;
    };
    auto data = [&](uint8_t kind, const std::string& name, const std::string& bytes) {
        t += static_cast<char>(kind);
        t += static_cast<char>(name.size());
        t += name;
        t += static_cast<char>(bytes.size() & 0xFF);
        t += static_cast<char>(bytes.size() >> 8);
        t += bytes;
    };
    text(1, "Hello");
    text(2, "3.4.2");
    data(QRT_KIND_BITMAP, "LOGO", std::string("\x89PNG\r\n", 6));
    data(QRT_KIND_DATA, "LAYOUT", std::string("Title\0\x10\0\x20\0\x01\0\x01\0\0", 15));
    data(QRT_KIND_DATA, "LINES", std::string("Caption\0Hint\0", 13));
    data(QRT_KIND_DATA, "NUMBERS", std::string("\x03\0\x01\0\xff\xff\x10\0", 8));
    data(QRT_KIND_ICON, "MAIN", std::string("\x89PNG", 4));
    Put("resourcetable", "table.bin", t);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gCorpus = fs::absolute(argv[1]);
    fuzzsupport::InstallFuzzEnvironment();
    const std::string scratch = fuzzsupport::ScratchFolder();
    IniSeeds();
    StudyFileSeeds(scratch);
    OldFileSeeds();
    ExchangeSeeds(scratch);
    CommandFileSeeds();
    LinkSeeds();
    TableSeeds();
    std::printf("seeds written to %s\n", gCorpus.c_str());
    return 0;
}
