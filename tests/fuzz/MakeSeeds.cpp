// Writes the generated part of the seed corpus: small valid inputs of every target, made through the
// formats' own writers where the bytes carry checksums or cipher text, and spelled out where they are text.
// Usage: fuzz_make_seeds <corpus folder>   (writes <corpus folder>/<target>/seed-*; run from any folder)

#include "FuzzSupport.h"

#include "clinic/users/PasswordField.h"
#include "clinic/users/PasswordHasher.h"
#include "core/crypto/BuiltInKeys.h"
#include "core/crypto/QuelEncoder.h"
#include "core/crypto/StringEncoder.h"
#include "core/ini/AtomicFile.h"
#include "core/runtime/ResourceTable.h"
#include "core/settings/ConfigFile.h"
#include "core/studyfile/Calipers.h"
#include "core/studyfile/QuelvinFile.h"
#include "core/studyfile/QuelvinProFile.h"
#include "monitor/merlo1/M1Codec.h"
#include "monitor/savers/SaveMerlo2Download.h"
#include "monitor_link/RecordCrc.h"
#include "tools/kbsim/KestrelboxDevice.h"
#include "tools/m1sim/M1Device.h"
#include "tools/m1sim/M1Scenarios.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quelvin;
namespace fs = std::filesystem;

namespace {

// The corpus root, made absolute in main before any Put, so the seeds land in the named folder
// whatever the working directory is.
fs::path gCorpus;

// Writes <corpus>/<target>/seed-<name>, creating the target folder and replacing an earlier seed.
// A failed write throws, and main catches nothing, so the run stops at the first seed it cannot
// write.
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

// Inputs for the settings-file parser. They cover CRLF, LF-only and bare-CR line ends, duplicate
// keys, sections that differ only in case or blanks, and lines without a key or value. The last
// section header is left open with no line end.
void IniSeeds() {
    Put("ini", "basic.ini",
        "; settings\r\n[Section]\r\nKey=Value\r\nOther = \"quoted\"\r\n\r\n[Second]\r\nA=1\r\nA=2\r\n");
    Put("ini", "preamble-lf.ini", "top line\nkey=outside\n[ Spaced ]\nk=v\n[spaced]\ndup=x\n\n[Last]\n");
    Put("ini", "odd-lines.ini",
        "[A]\rB=1\r\n[B]x\r\n=novalue\r\nnokey\r\n;c=d\r\n  [C] \r\nq='single'\r\n[D");
}

// A reading whose values follow i. For i = 12: Sys 122, Dia 70 + 12 % 9 = 73, Hour 19, Minute 84 %
// 60 = 24, and Day 1 + 19 / 24 = 1. From i = 17 on, the hour wraps to 0 and Day becomes 2.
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
        // The inner block destroys batch and file before Slurp reads the path back.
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
        // Readings 4, 8 and 12 get status 1 (i % 4 == 0), and readings 5 and 10 get a comment.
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

        // The second test: a zero-initialised first-generation config and three readings, all with
        // status 0.
        file.SelectNewTest();
        TMerlo1ConfigRec merlo1{};
        file.SetMerlo1Config(merlo1);
        for (int i = 1; i <= 3; ++i) file.WriteReading(i, Reading(i, 0));
        file.SetReadingCount(3);

        // The third test, of the older model, holds a single reading with status 2.
        file.SelectNewTest();
        TKestrelboxConfigRec kestrel{};
        file.SetKestrelboxConfig(kestrel);
        file.WriteReading(1, Reading(1, 2));
        file.SetReadingCount(1);
        // The signature and the CRC are set only after all three tests are written.
        file.SetFormat2Signature();
        file.WriteFileCRC(0);
    }
    return Slurp(path);
}

void StudyFileSeeds(const std::string& scratch) {
    // full.qvp stays in the scratch folder because ExchangeSeeds and StudySeeds read it back, so
    // this call must run before both of them.
    Put("studyfile", "full.qvp", FullStudyFile(scratch + "/full.qvp"));
    // Plain texts of an unconverted file, a count beyond the readings stored, no CRC.
    Put("studyfile", "plain.qvp",
        "[PATIENT]\r\nName=Plain Patient\r\nID=7\r\nAddress1=Street\r\n[TEST 1]\r\nCount=3\r\n"
        "TestBeginDate=03/01/2024 08:00:00\r\nReferring Physician=Dr. No\r\n");
}

// Builds a text study of the older program: five header lines, one line per numeric field with its
// label, then tab-separated records. The record count goes into CycleNo as records % 256 and, for
// AMU type 3 only, into TparOn as records / 256. So 300 records would give 44 and 1, and the 5
// records of type3.txt give 5 and 0.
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
        // Record 3 reads 3, 0, 123, 80, 70, 0, A, 11, 15, 3, 1, 0, where the eighth field is 8 + 3
        // % 12. Only even-numbered records get a trailing comment.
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

// Each call encrypts full.qvp into the same copy.enc and reads it back at once, before the next
// call overwrites it. The three cipher files differ only in the key and in whether the key is
// included.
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
    // Spelled out by hand: a header line and a section line and nothing after them.
    Put("exchange", "empty-body.enc", "ABP Data File\r\n[0]\r\n");
}

// Two command files. The first is CRLF, with the time written four ways (7:30 AM, 22.15, 12:00:00
// pm, 13:00) and a hex serial port. The second is LF-only, with key and section names in mixed
// case.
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

// Wraps a payload as '>', a length byte counting the whole frame (payload + 3), the payload, and a
// byte that brings the sum of all bytes to a multiple of 256. For {0x41}: length 4, sum 0x3E + 4 +
// 0x41 = 131, checksum 256 - 131 = 125, and 131 + 125 = 256.
std::string Frame(const std::vector<uint8_t>& payload) {
    std::string frame = ">";
    frame += static_cast<char>(payload.size() + 3);
    unsigned sum = '>' + static_cast<unsigned>(payload.size() + 3);
    for (const uint8_t b : payload) {
        frame += static_cast<char>(b);
        sum += b;
    }
    // The outer & 0xFF turns a sum already at a multiple of 256 into checksum 0 rather than 256.
    frame += static_cast<char>((256 - (sum & 0xFF)) & 0xFF);
    return frame;
}

void LinkSeeds() {
    // A reading, a schedule entry (BCD 07:30, interval 15) and a timestamp (BCD 08:05 on 24-03-01), sealed.
    const auto reading = m2link::SealRecord({120, 80, 93, 70, 0xE0, 0x01, 0});
    const auto schedule = m2link::SealRecord({0x07, 0x30, 0, 0, 15, 1, 0});
    const auto stamp = m2link::SealRecord({0x08, 0x05, 0, 0, 0x03, 0x01, 0x24});
    // One frame carries the three sealed records in the order stamp, reading, schedule.
    std::vector<uint8_t> records(stamp.begin(), stamp.end());
    records.insert(records.end(), reading.begin(), reading.end());
    records.insert(records.end(), schedule.begin(), schedule.end());
    Put("link", "records.bin", Frame(records));
    // A stream to resynchronise on. It has noise before the first '>', then a one-byte frame, then
    // a start that claims 5 bytes of which only 4 arrive before the next frame's '>'. After a good
    // frame it ends with a start whose length 2 is below the 3 of an empty frame.
    Put("link", "stream.bin", "noise" + Frame({0x41}) + ">\x05zz" + Frame({1, 2, 3, 4}) + ">\x02");
}

// Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void Append32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Lays out a resource table: magic, version and code page as 32-bit words, then the counts of
// texts (2) and resources (5), then the entries. The counts must match the two text calls and five
// data calls below, in that order.
void TableSeeds() {
    std::string t;
    Append32(t, QRT_MAGIC);
    Append32(t, QRT_ABI_VERSION);
    Append32(t, QRT_CODE_PAGE_1252);
    t += '\x02';  // texts
    t += '\x05';  // resources
    // A text entry: its number in 32 bits, then a one-byte length, so a text holds at most 255
    // bytes.
    auto text = [&](uint32_t number, const std::string& bytes) {
        Append32(t, number);
        t += static_cast<char>(bytes.size());
        t += bytes;
    };
    // A resource entry: kind and name length in one byte each, then the data length as 16 bits,
    // low byte first. LAYOUT's 15 bytes give 0x0F, 0x00.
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
    // The explicit sizes keep the embedded zero bytes, where a plain literal would be cut short.
    data(QRT_KIND_DATA, "LAYOUT", std::string("Title\0\x10\0\x20\0\x01\0\x01\0\0", 15));
    data(QRT_KIND_DATA, "LINES", std::string("Caption\0Hint\0", 13));
    data(QRT_KIND_DATA, "NUMBERS", std::string("\x03\0\x01\0\xff\xff\x10\0", 8));
    data(QRT_KIND_ICON, "MAIN", std::string("\x89PNG", 4));
    Put("resourcetable", "table.bin", t);
}

// ---- The targets of issue-free text: routines, mail, users, settings, port map, dictionary, dialog texts.

void TextSeeds() {
    Put("text", "date-mdy", "mm/dd/yyyy\n03/01/2024 08:05:09");
    Put("text", "date-dmy-ampm", "d/m/yyyy hh:nn am/pm\n31/12/1999 23:59");
    // An impossible date and time: February 30 and 25:61.
    Put("text", "date-ymd-bad", "yyyy/mm/dd\n2024/02/30 25:61");
    Put("text", "format", "%d items of %s: %5.2f %x %-10s| %1:u %% %.3s %10.4d\nhello world");
    Put("text", "format-broken", "%99999d %-%s %5:d %.f %\n\x80\x81\x9f");
    Put("text", "code-page",
        "Ma\xdf, M\xfcller \x80 \xbd \x81\x8d\x8f\x90\x9d\nM\xc3\xbcller \xe2\x82\xac \xc2\xbd");
    // The two ends of the 32-bit signed range, the first written in $-hex.
    Put("text", "integers", "$7FFFFFFF\n-2147483648");
    Put("text", "integers-hex", "0x1F\n  +42");
    // Each one step beyond that range: 2147483647 + 1 and -2147483648 - 1.
    Put("text", "overflow", "2147483648\n-2147483649");
    // The last 8 bytes are the number Format's "f" takes (the fourth argument) and the date-time
    // FormatDateTime shows: 45352.34375 is 03/01/2024 08:15.
    auto withNumber = [](std::string text, double number) {
        // Appends the double's 8 bytes in host order, the same order in which Reader::Double
        // copies them back.
        char bytes[sizeof number];
        std::memcpy(bytes, &number, sizeof number);
        return text.append(bytes, sizeof bytes);
    };
    Put("text", "format-numbers",
        withNumber("%d %u %s %8.3f %x %d|%-6d|%2:s %3:.0f %3:f %-12.1f| %5:x %5:u %4:d\nvalue ", 72.5));
    Put("text", "format-numbers-odd", withNumber("%3:.20f %3:f %3:.0f\n", -0.125));
    Put("text", "format-datetime",
        withNumber("dddd, mmmm d, yyyy hh:nn:ss.zzz am/pm ddd mmm dd/mm/yy h:n:s a/p 'quoted' \"q\" c\n",
                   45352.34375));
}

// Events of the SMTP target: 0 connected, 3 TLS up, 8 a clock step (the next byte, seconds), 15 a line.
std::string Lines(std::initializer_list<const char*> lines) {
    // Prefixes each line with event 15 and ends it with CRLF, so Lines({"220 hi"}) gives the byte
    // 0x0f, then "220 hi", then CR LF.
    std::string out;
    for (const char* line : lines) out += std::string("\x0f") + line + "\r\n";
    return out;
}

// The first byte of each seed is the flag set. login-starttls has 0x0b = 1 + 2 + 8 (authorise, TLS
// available, two recipients). The lone 0x03 between its two line groups is the TLS-up event that
// follows the 220 reply to STARTTLS.
void SmtpSeeds() {
    // flags: 1 authorise, 2 TLS available, 4 dial-up, 8 two recipients, 16 log-in without TLS allowed, 32 a
    // certificate that is not verified
    Put("smtp", "login-starttls",
        std::string("\x0b\x00", 2) +
            Lines({"220 mail.example.org ESMTP", "250-mail.example.org", "250-AUTH LOGIN PLAIN",
                   "250-STARTTLS", "250 OK", "220 Ready to start TLS"}) +
            "\x03" +
            Lines({"250-mail.example.org", "250 AUTH=LOGIN", "334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6",
                   "235 Authentication successful", "250 OK", "250 OK", "250 OK", "354 Go ahead",
                   "250 Queued", "221 Bye"}));
    // 0x19 = 1 + 8 + 16: authorise, two recipients, and log-in allowed without TLS.
    Put("smtp", "cram-md5",
        std::string("\x19\x00", 2) +
            Lines({"220 hi", "250-hi", "250 AUTH CRAM-MD5", "334 PDE4OTYuNjk3MTcwOTUyQHBvc3Rv>", "235 ok",
                   "250 ok", "250 ok", "250 ok", "354 go", "250 ok", "221 bye"}));
    // 0x11 = 1 + 16: authorise with log-in allowed without TLS, and a single recipient.
    Put("smtp", "plain",
        std::string("\x11\x00", 2) + Lines({"220 hi", "250-hi", "250 AUTH PLAIN", "235 ok", "250 ok",
                                            "250 ok", "354 go", "250 ok", "221 bye"}));
    // No flags set, and the server answers EHLO with 502.
    Put("smtp", "helo-fallback",
        std::string("\x00\x00", 2) +
            Lines({"220 hi", "502 no EHLO", "250 hello", "250 ok", "550 no such user"}));
    // Flag 4, dial-up. After the greeting, event 8 with the next byte 0x14 steps the clock by 20
    // seconds.
    Put("smtp", "dial-up-timeout",
        std::string("\x04\x01\x05\x02\x01\x00", 6) + Lines({"220 hi"}) + "\x08\x14\x07");
    Put("smtp", "refusals",
        std::string("\x0b\x00", 2) +
            Lines({"220 hi", "250-hi", "250-STARTTLS", "250 ok", "454 TLS not available"}) + "\x04\x05later" +
            "\x06\x68");
    // Flag 1 only: log-in is wanted, but neither TLS nor log-in without TLS is allowed.
    Put("smtp", "login-refused-in-clear",
        std::string("\x01\x00", 2) + Lines({"220 hi", "250-hi", "250 AUTH PLAIN", "235 ok", "250 ok"}));
    // 0x23 = 1 + 2 + 32: log-in over TLS with a certificate that is not verified.
    Put("smtp", "login-refused-unverified",
        std::string("\x23\x00", 2) +
            Lines({"220 hi", "250-hi", "250-AUTH PLAIN", "250 STARTTLS", "220 go ahead"}) + "\x03" +
            Lines({"250-hi", "250 AUTH PLAIN", "235 ok"}));
    // 0x22 = 2 + 32: TLS with an unverified certificate and no log-in.
    Put("smtp", "unverified-without-login",
        std::string("\x22\x00", 2) + Lines({"220 hi", "250-hi", "250 STARTTLS", "220 go ahead"}) + "\x03" +
            Lines({"250 hi", "250 ok", "250 ok", "354 go", "250 ok", "221 bye"}));
}

// Lays out a message: the sender and two recipients with one-byte lengths, then the subject with a
// 16-bit length, low byte first, so the 90-byte subject of long-lines is 90, 0. Then come the file
// name with a one-byte length, a counts byte, four date bytes, and the body.
void MimeSeeds() {
    auto message = [](const std::string& from, const std::string& to1, const std::string& to2,
                      const std::string& subject, const std::string& file, uint8_t counts,
                      const std::string& rest) {
        std::string m;
        m += static_cast<char>(from.size()) + from;
        m += static_cast<char>(to1.size()) + to1;
        m += static_cast<char>(to2.size()) + to2;
        m += static_cast<char>(subject.size() & 0xFF);
        m += static_cast<char>(subject.size() >> 8);
        m += subject;
        m += static_cast<char>(file.size()) + file;
        m += static_cast<char>(counts);
        m += std::string("\x80\x51\x01\x65", 4);  // a date in 2023
        return m + rest;
    };
    Put("mime", "plain",
        message("sender@example.org", "one@example.org", "two@example.org", "Study of today", "study.qvp",
                0x43, "Dear colleague,\nplease find the study.\nRegards\n\x05hello"));
    // An empty second recipient, Latin-1 and UTF-8 bytes, a line holding a single dot, and a body
    // that ends in a bare = and CRLF.
    Put("mime", "eight-bit",
        message("s@example.org", "a@example.org", "", "Bericht f\xfcr M\xfcller =?x?=", "M\xc3\xbcller 1.qvp",
                0x82,
                "Gr\xfc\xdf"
                "e\n\tTab and trailing blank \n.\n"
                "\x10\x00\x01\x02\x03\xff\xfe=\r\n"));
    Put("mime", "long-lines",
        message("s@example.org", "a@example.org", "b@example.org", std::string(90, 'S'),
                std::string(200, 'f'), 0x47, std::string(300, 'x') + "\n" + std::string(80, ' ') + "\n"));
}

// Enciphers with the built-in field IV and key, which are the fixed ones installed in main, so the
// as-stored seed is the same on every run. UsersFileSeeds runs before SettingsSeeds changes the
// keys.
std::string Encipher(const std::string& plain) {
    const BuiltInKeyValues keys = BuiltInKeys();
    TStringEncoder encoder(keys.FieldIV, keys.FieldKey);
    std::string cipher;
    encoder.EncryptStream(plain, cipher);
    return cipher;
}

void UsersFileSeeds() {
    // A fixed salt, so that the seed is the same at every run.
    PasswordHashEntry entry;
    entry.Iterations = kMinHashIterations;
    entry.Salt = "0123456789abcdef";
    entry.Hash = PasswordHasher::DeriveKey("secret", entry.Salt, entry.Iterations, 32);
    const std::string hashed = FormatPasswordHashEntry(entry);
    // The entries cover a hashed and a plain password, names differing only in case (Bob, bob), a
    // leading 9, a line without a tab, a Latin-1 name, and a password padded with blanks.
    const std::string file = "10005QvUsers\r\n1Admin\t" + hashed +
                             "\r\n0Bob\tplain pw\r\n0bob\tsecond\r\n9Old\tx\r\n"
                             "0NoTab\r\n0M\xfcller\t  spaced  \r\n";
    // The leading byte matches the form of what follows: 0 with the plain text, 1 with the
    // enciphered copy.
    Put("usersfile", "plain-text", std::string(1, '\0') + file);
    Put("usersfile", "as-stored", std::string(1, '\1') + Encipher(file));
    Put("usersfile", "negative-minutes", std::string(1, '\0') + "0-005QvUsers\r\n0a\tb\r\n");
    Put("usersfile", "foreign-header", std::string(1, '\0') + "10005Qvusers\r\n1A\tb\r\n");
    // One well-formed hash field, with 22 and 43 characters in its last parts. Another whose
    // iteration count has a leading zero and whose last parts are one character each.
    Put("usersfile", "long-hash",
        std::string(1, '\0') + "00000QvUsers\r\n1A\t$pbkdf2-sha256$1000$" + std::string(22, 'A') + "$" +
            std::string(43, 'B') + "\r\n1B\t$pbkdf2-sha256$01000$x$y\r\n");
}

void SettingsSeeds(const std::string& scratch) {
    const std::string path = scratch + "/" + ConfigFileName;
    // Removed first so that the writer starts from no file. This remove, without an error code,
    // throws on failure but not on a missing file.
    std::filesystem::remove(path);
    {
        TConfigFile config;
        config.Open(path);
        config.set_str("Resource File Name", "uitext.dll", DefaultsSection);
        config.set_int("Sleep From Hour", 22, DefaultsSection);
        config.set_int("Sleep To Hour", 7, DefaultsSection);
        config.SelectConfig("Clinic");
        config.SetSMTPPassword("mail-secret");
        config.SetEncryptionKey("exchange-key");
        config.set_str("SMTP Server", "mail.example.org:587");
        config.set_list("Comments", {"first comment", "", "third"});
        TReportFormat format;
        format.Name = "Weekly";
        format.PageFlags.fill(true);
        format.Titles[0] = "Weekly report";
        config.WriteReportFormat("Weekly", format);
        TGraphColors colors = DefaultGraphColors;
        colors[3] = 123456;
        config.SetGraphColors(colors);
        TExportOptions options;
        options.Delimiter = 59;
        options.Statistics = true;
        config.SetExportOptions(options);
        config.SelectConfig("Second");
        config.set_str("Patient File Path", "/data/studies");
    }
    std::string text = Slurp(path);
    // Sections added as plain text after the writer's block has ended.
    text +=
        "[GDT]\r\nRecord Type=6310\r\nReceiver GDT ID=PRAX\r\n[Keys]\r\nDefault User Password=abcdefgh\r\n";
    Put("settings", "full.ini", text);
    // Values out of range or of the wrong kind: hour 99, minute -4, a password that is not base64,
    // empty keys, and a comment count of 70000 with only one comment given. Also a colour name
    // where a number stands, and section names with a blank or ';'.
    Put("settings", "odd.ini",
        "[Defaults]\r\nSleep From Hour=99\r\nSleep From Minute=-4\r\nPrevious Config=[x]\r\n[Config ]\r\n"
        "SMTP Password=not base64!\r\nEncryption Key=\r\nComments Count=70000\r\nComments1=x\r\n"
        "RptFmt Pages Weekly=10\r\nRptFmt Name Weekly=Weekly\r\nGraph color sys=red\r\n[Config "
        ";x]\r\n[Keys]\r\n"
        "Settings Key=short\r\nField Key=\r\n");
}

void PortMapSeeds() {
    Put("portmap", "map.txt",
        "# ports of this machine\r\n1=/dev/ttyUSB0\r\n3 = /dev/pts/4 observer=/run/sim/obs.sock\r\n"
        "254=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\r\n");
    // Edge lines: ports 0 and 255 around the 1 to 254 used in map.txt, a relative path and a
    // relative observer, port 4 twice, a missing number, a missing '=', two observers, and a
    // padded 07.
    Put("portmap", "bad-lines",
        "0=/dev/x\n255=/dev/y\n2=relative\n4=/dev/a observer=rel\n4=/dev/again\n=/dev/z\n"
        "5\n6=/dev/b observer=/x observer=/y\n 07 =\t/dev/c \t\n");
}

void MedDictSeeds() {
    // Duplicates differing only in case, a prefix of a later word, CRLF, empty and blank lines,
    // and Latin-1 bytes.
    Put("meddict", "dictionary",
        "asp\naspirin 100 mg\nAspirin\nibuprofen\r\n\r\n   \nM\xfctze\n\xc4pfel\nzinc\n");
    Put("meddict", "masks", "*a?i*\n[aspirin]\n*\n?\nabc*def\n\t\n");
}

void SettingsTextSeeds() {
    // A NUL splits each seed in two, hence the explicit sizes: the 20 bytes of the server, the
    // NUL, and 4 bytes make 25.
    Put("settingstext", "server-and-prefix", std::string("mail.example.org:587\0AB12", 25));
    Put("settingstext", "ipv6", std::string("[2001:db8::1]:2525\0ab", 21));
    Put("settingstext", "recipients", std::string(" a@x.org ; ;b@y.org;\0../x", 25));
    Put("settingstext", "profile", std::string("host:0\0;[Clinic]=\x01 Name", 24));
}

// ---- The links the program speaks itself.

std::string Piece(const std::vector<uint8_t>& bytes) {
    // A FuzzCable piece: a length byte, then the bytes, so Piece({0x05}) is 01 05.
    std::string out(1, static_cast<char>(bytes.size()));
    out.append(bytes.begin(), bytes.end());
    return out;
}

// Four silent waits before each reply: an answer that comes while a command is still on the wire is dropped.
std::string Reply(const std::vector<uint8_t>& bytes) {
    // The four leading zero bytes are four pieces of length 0, each of them silence for a whole
    // wait.
    return std::string(4, '\0') + Piece(bytes);
}

// The 16 data bytes, then the checksum after them, 17 bytes in all.
std::vector<uint8_t> ReadReply(const std::vector<uint8_t>& command, const std::array<uint8_t, 16>& data) {
    std::vector<uint8_t> reply(data.begin(), data.end());
    reply.push_back(M1ReplyChecksum(command, data));
    return reply;
}

void M1Seeds() {
    m1sim::M1Device device;
    m1sim::LoadScenario(device, m1sim::M1Scenario::SecondStream);
    std::string image;
    // The image seed is the device memory, with all blocks laid end to end.
    for (const auto& block : device.Memory()) image.append(block.begin(), block.end());
    Put("m1link", "image", image);

    // A whole read-out, and one whose block 17 comes with a wrong checksum.
    auto cable = [&](int badBlock) {
        // The replies follow the read-out: the greeting, the information read, then each block.
        std::string bytes = Reply({'O', 'K', 'B', 'P', '4', '0', '0'});
        bytes += Reply(ReadReply(M1ReadInfoCommand(), device.InfoBytes()));
        // badBlock -1 matches no block, since b starts at 0. For block 17 the checksum is raised
        // by one, with 0xFF wrapping to 0x00.
        for (int b = 0; b < m1sim::kM1Blocks; ++b) {
            const auto command = M1ReadCommand(static_cast<uint8_t>(b));
            std::vector<uint8_t> reply = ReadReply(command, device.Memory()[static_cast<std::size_t>(b)]);
            if (b == badBlock) reply.back() = static_cast<uint8_t>(reply.back() + 1);
            bytes += Reply(reply);
            if (b == 0) bytes += Reply(reply);  // block 0 twice: the information read takes it too
        }
        return bytes;
    };
    Put("m1link", "cable", cable(-1));
    Put("m1link", "cable-bad-checksum", cable(17));
    // Twelve silent waits, then only the first four bytes of the greeting that the full cable
    // sends.
    Put("m1link", "no-answer", std::string(12, '\0') + Piece({'O', 'K', 'B', 'P'}));

    m1sim::M1Device full;
    m1sim::LoadScenario(full, m1sim::M1Scenario::FullImage);
    std::string fullImage;
    for (const auto& block : full.Memory()) fullImage.append(block.begin(), block.end());
    Put("m1link", "full-image", fullImage);
    // The first bytes as the program-study dialog's choices (awake, asleep, special start and end, the three
    // intervals, display, the pressure as 16 bits, hours, name, ID), which the other seeds leave at zero:
    // a schedule the check accepts and one with a special period, so that the image is built.
    auto choices = [](std::vector<uint8_t> bytes, const std::string& name, const std::string& id) {
        std::string out(bytes.begin(), bytes.end());
        return out + static_cast<char>(name.size()) + name + static_cast<char>(id.size()) + id;
    };
    // Eleven bytes: four times, three intervals, the display, two bytes for the pressure (220, 0),
    // and the hours. The name and ID follow, each after its length byte.
    Put("m1link", "schedule", choices({14, 44, 0, 0, 3, 5, 0, 1, 220, 0, 24}, "Doe, Jon", "M1-7"));
    Put("m1link", "schedule-special", choices({14, 44, 25, 29, 2, 4, 3, 0, 180, 0, 26}, "", ""));
    // Awake and asleep reversed against the other seeds (44 before 14), a 40-byte name, a 20-byte
    // ID, and hours 255.
    Put("m1link", "schedule-long-texts",
        choices({44, 14, 1, 47, 1, 1, 1, 1, 50, 0, 255}, std::string(40, 'A'), std::string(20, '9')));
}

void KbSeeds() {
    kbsim::KestrelboxDevice device;
    device.SetPatientID("KB-0042");
    device.SetReadings(kbsim::GeneratedReadings(25));
    // After the events byte comes a three-piece handshake, then blocks 1 to 1 + DataBlockCount,
    // each sent as a piece {0x01} and a piece of its body, then a closing {0x04}. badBlock 0
    // matches no block, since k starts at 1.
    auto transfer = [&](int badBlock) {
        std::string cable(1, '\x01');  // the events are set
        cable += Piece({0x05}) + Piece({0x05}) + Piece({0x04});
        for (int k = 1; k <= 1 + device.DataBlockCount(); ++k) {
            std::vector<uint8_t> body = device.BlockBody(k);
            if (k == badBlock) body.back() = static_cast<uint8_t>(body.back() + 1);
            cable += Piece({0x01}) + Piece(body);
        }
        return cable + Piece({0x04});
    };
    Put("kblink", "download", transfer(0));
    Put("kblink", "bad-checksum", transfer(2));
    // Events byte 0 instead of 1, and a three-byte first piece where the download sends {0x05}.
    std::string mismatch(1, '\0');
    mismatch += Piece({'x', 'y', 0x05}) + Piece({0x04});
    Put("kblink", "handshake-mismatch", mismatch);
}

// ---- Whole studies for their consumers.

std::string Merlo2Study(const std::string& path, int count, bool format2) {
    // Removed first so that the save starts from no file.
    std::filesystem::remove(path);
    TQuelvinProFile study;
    TM2UploadRecord record{};
    record.Timestamps[0] = TM2DateTime{0, 21, 30, 0, 6, 3, 2024, 1};
    record.ReadingCount = static_cast<uint16_t>(count);
    record.MaxPressure = 220;
    std::vector<TM2DllBPRec> readings;
    for (int i = 0; i < count; ++i) {
        // Readings come every 30 minutes from 21:30. For i = 5 that is 1440 minutes, so hour 24 %
        // 24 = 0 and minute 0, and the night crosses midnight. With count 40 the last reading is
        // at 17:00.
        const int minutes = 21 * 60 + 30 + i * 30;
        // The seventh field is 3 for i = 4, 13, 22 and 31, and the last field is 0 for i = 7, 18
        // and 29.
        readings.push_back({static_cast<uint8_t>(110 + (i * 7) % 60), static_cast<uint8_t>(65 + (i * 5) % 30),
                            static_cast<uint8_t>(90 + i % 20), static_cast<uint8_t>(55 + (i * 3) % 40),
                            static_cast<uint8_t>(minutes / 60 % 24), static_cast<uint8_t>(minutes % 60),
                            static_cast<uint8_t>(i % 9 == 4 ? 3 : 0), 0,
                            static_cast<uint8_t>(i % 11 == 7 ? 0 : 1)});
    }
    Merlo2SaveInputs inputs;
    // A fixed Now keeps the saved study the same on every run.
    inputs.Now = [] { return EncodeDate(2024, 6, 5); };
    SaveMerlo2Download(study, path, record, readings, inputs);
    TQuelvinProPatientData patient;
    patient.Name = "Example, Ann Marie";
    patient.ID = "ID-77";
    patient.Phone = "555-0199";
    study.SetPatientData(patient);
    study.SetReferringPhysician("Dr. Who");
    study.SetMedications({"aspirin 100 mg", "water"});
    study.SetComments({"slept badly"});
    TCalipersList calipers;
    calipers.Add({TQuelvinProFile::EncodeReadingTime(24, 6, 3, 22, 0),
                  TQuelvinProFile::EncodeReadingTime(24, 6, 4, 2, 0), true, "Night"});
    study.SaveCalipers(calipers);
    // Conversion, then the CRC, then Open with an empty path, all before the bytes are read back.
    if (format2) study.ConvertToFormat2();
    study.WriteFileCRC(0);
    study.Open("");
    return Slurp(path);
}

// The full study damaged where its savers and consumers read midway, its CRC made to agree so that it opens:
// a reading of the first test with a wrong checksum (a copy of that test stops at it) and a referring
// physician of the second test that does not decrypt (a conversion stops there, after the first test).
std::string DamagedStudy(const std::string& scratch, const std::string& full) {
    std::string text = full;
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::runtime_error("damaged study: no " + from);
        text.replace(at, from.size(), to);
    };
    // Only the last character of that reading line changes. replace throws when its text is not
    // found, so any change in the full study's layout stops seed-making here.
    replace("5=00734B40580C23030118000000005E[0001]", "5=00734B40580C23030118000000005F[0001]");
    replace("Count=3[0002]\r\n", "Count=3[0002]\r\nReferringPhys=09$*@+~!not cipher text!\r\n");
    // Without its CRC the file opens, and the write below gives it the CRC of the damaged lines.
    const std::size_t crc = text.find("FileCRC=");
    if (crc == std::string::npos) throw std::runtime_error("damaged study: no CRC");
    // Erases the FileCRC line together with its CRLF: from crc up to the line's end, plus 2.
    text.erase(crc, text.find("\r\n", crc) + 2 - crc);
    const std::string path = scratch + "/damaged.qvp";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    TQuelvinProFile study;
    // Reopened without a CRC and given one computed over the damaged lines.
    study.Open(path);
    study.WriteFileCRC(0);
    study.Open("");
    return Slurp(path);
}

void StudySeeds(const std::string& scratch) {
    // Reads the full.qvp written by StudyFileSeeds, which main runs earlier.
    const std::string full = Slurp(scratch + "/full.qvp");
    const std::string day = Merlo2Study(scratch + "/day.qvp", 40, true);
    const std::string plain = Merlo2Study(scratch + "/plain2.qvp", 12, false);
    for (const char* target : {"consumers", "studysave", "qvplib", "reportpages"}) {
        Put(target, "full.qvp", full);
        Put(target, "day-and-night.qvp", day);
        Put(target, "unconverted.qvp", plain);
        // DamagedStudy rewrites the same scratch damaged.qvp on each pass, from the same input.
        Put(target, "damaged.qvp", DamagedStudy(scratch, full));
    }
    Put("qvplib", "type1.txt", OldFile(1, 3));
    Put("studysave", "unsigned-count.qvp", "[PATIENT]\r\nName=Plain\r\n[TEST 1]\r\nCount=3\r\n");
}
}  // namespace

int main(int argc, char** argv) {
    // Takes exactly one argument; otherwise prints the usage and returns status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gCorpus = fs::absolute(argv[1]);
    // Installed before any seed is made, since the exchange and users seeds encrypt with the fixed
    // keys.
    fuzzsupport::InstallFuzzEnvironment();
    const std::string scratch = fuzzsupport::ScratchFolder();
    // Order matters: ExchangeSeeds and StudySeeds read the full.qvp that StudyFileSeeds writes,
    // and UsersFileSeeds must come before SettingsSeeds.
    IniSeeds();
    StudyFileSeeds(scratch);
    OldFileSeeds();
    ExchangeSeeds(scratch);
    CommandFileSeeds();
    LinkSeeds();
    TableSeeds();
    TextSeeds();
    SmtpSeeds();
    MimeSeeds();
    UsersFileSeeds();
    SettingsSeeds(scratch);
    fuzzsupport::ResetKeys();  // opening the settings installed the keys of their section "Keys"
    PortMapSeeds();
    MedDictSeeds();
    SettingsTextSeeds();
    M1Seeds();
    KbSeeds();
    StudySeeds(scratch);
    std::printf("seeds written to %s\n", gCorpus.c_str());
    return 0;
}
