#pragma once
// The check a resource table from outside must pass before anyone reads it: every pointer and length inside
// memory known to be readable, then layout, order and the checksum (ResourceTable.h describes the table).

#include "core/runtime/ResourceTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quelvin {

// A stretch of memory that may be read: for a loaded library, one of its loaded segments.
using ReadableRange = std::span<const unsigned char>;

// The longest name a named resource may have.
inline constexpr std::size_t kMaxResourceName = 200;

// The order of named resources in a table, which lookups rely on: by kind, then by name in byte order.
// Negative, 0 or positive as for strcmp.
int CompareResourceKeys(uint32_t kindA, const char* nameA, uint32_t kindB, const char* nameB);

// True when `size` bytes at `p` lie wholly inside one of the ranges; computed without overflow for any
// pointer and size.
bool IsReadable(std::span<const ReadableRange> readable, const void* p, std::size_t size);

// Checks a table that came from outside: the table, both arrays, every text, name and resource inside
// `readable`; magic, ABI version, code page, entry sizes, upper-case names, order and checksum. Reads nothing
// outside `readable`, so any bytes can be handed to it (a fuzzer: a buffer as the only range, the table at
// its start). False with a reason when the table must not be used.
bool CheckResourceTable(const QrtTable* table, std::span<const ReadableRange> readable, std::string& reason);

// The table's checksum as ResourceTable.h defines it. Reads every text, name and resource: only for a table
// whose pointers are good or null (the compiler's own, a test's or fuzzer's in memory, or one that passed
// the range part of the check); a null pointer sums as no bytes (the check refuses it anyway).
uint64_t ResourceTableChecksum(const QrtTable& table);

}  // namespace quelvin
