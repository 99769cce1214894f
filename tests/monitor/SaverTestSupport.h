#pragma once
// What the link-fixture saver tests add to the saver bench: its numbered texts without its fixture (they
// derive from the link fixtures), a study file damaged from the start, a reading's stored form, the commits.

#include "core/ini/IniFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"
#include "tests/monitor/support/SaverBench.h"

#include <fstream>
#include <string>

namespace monitortest {

inline void UseNumberedTexts() {
    quelvin::SetResourceTextSource(saverbench::StubText);
}

// The bytes a reading keeps in the file, without the MAP a read derives again and the checksum.
inline quelvin::StoredBPRec StoredForm(quelvin::TBPRec rec) {
    rec.Checksum = 0;
    quelvin::StoredBPRec stored = quelvin::PackBPRec(rec);
    stored[5] = 0;
    return stored;
}

inline uint64_t Commits() {
    return quelvin::IniDocument::ProcessCounters().Commits;
}

// A study file with a wrong "FileCRC", written by hand.
inline void WriteDamagedStudy(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "[QUELVIN PRO]\r\nFileCRC=12345678\r\n[TEST 1]\r\nCount=0\r\n";
}

}  // namespace monitortest
