#pragma once
// What the download savers' tests share: numbered texts "text n", a damaged study file, and the process's
// commit count.

#include "core/ini/IniFile.h"
#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"

#include <fstream>
#include <string>

namespace monitortest {

inline void UseNumberedTexts() {
    quelvin::SetResourceTextSource([](int n) { return "text " + std::to_string(n); });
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
