/* The one table a language library exports: every numbered text and every named resource, already in the
   byte formats the program reads. Shared by the resource compiler, which writes it as C data, and by the
   reader, which checks it after loading. Plain C so that the library needs no C++ runtime. */
#ifndef QUELVIN_CORE_RESOURCETABLE_H
#define QUELVIN_CORE_RESOURCETABLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QRT_MAGIC 0x31545251u /* "QRT1" read as little-endian bytes */
#define QRT_ABI_VERSION 2u
#define QRT_CODE_PAGE_1252 1252u
#define QRT_TABLE_SYMBOL "quelvin_resource_table"
#define QRT_MAX_TEXT_BYTES 1023u

/* Kinds of named resources; the same name may exist once per kind. */
enum QrtKind {
    QRT_KIND_DATA = 10,  /* text lists, number tables, text layouts and raw bytes */
    QRT_KIND_BITMAP = 2, /* PNG bytes */
    QRT_KIND_ICON = 14   /* PNG bytes */
};

/* A numbered text: `size` bytes in the table's code page, no terminator. */
typedef struct QrtString {
    uint32_t number;
    uint32_t size;
    const unsigned char* bytes;
} QrtString;

/* A named resource; `name` is upper-case ASCII and NUL-terminated. */
typedef struct QrtData {
    uint32_t kind;
    uint32_t size;
    const char* name;
    const unsigned char* bytes;
} QrtData;

/* `strings` is sorted by number, `data` by kind and then by name (byte order); no key appears twice.
   No padding anywhere: every byte is a checked field, a pointer or under the checksum.

   `checksum` is 64-bit FNV-1a (offset basis 0xcbf29ce484222325, prime 0x100000001b3) over this byte stream,
   every number a little-endian uint32:
     magic, abi_version, code_page, string_count, data_count, reserved;
     for each text in order: number, size, then its `size` bytes;
     for each named resource in order: kind, size, the name's length, the name's bytes (no NUL), then its
     `size` bytes.
   Pointers are not part of it: they change with the load address. */
typedef struct QrtTable {
    uint32_t magic;
    uint32_t abi_version;
    uint32_t code_page;
    uint32_t string_count;
    uint32_t data_count;
    uint32_t reserved; /* 0 */
    uint64_t checksum;
    const QrtString* strings;
    const QrtData* data;
} QrtTable;

#ifdef __cplusplus
}
#endif

#endif
