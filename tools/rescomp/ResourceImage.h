#pragma once
// A resource table held in memory, built from compiled resources exactly as the generated C data would be;
// tests use it to hand the reader a table without building a library.

#include "core/runtime/ResourceTable.h"
#include "core/runtime/ResourceTableCheck.h"
#include "tools/rescomp/ResourceSource.h"

#include <memory>
#include <vector>

namespace rescomp {

class ResourceImage {
public:
    explicit ResourceImage(CompiledResources resources);
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const QrtTable* Table() const { return &table_; }
    // For tests that damage a header field or an entry.
    QrtTable& MutableTable() { return table_; }
    // Stores the checksum of the table as it now is.
    void Seal();
    // The memory the table, its arrays, names and resources occupy: what the check may read.
    std::vector<quelvin::ReadableRange> Readable() const;
    std::vector<QrtString>& Strings() { return strings_; }
    std::vector<QrtData>& Data() { return data_; }

private:
    // Every resource in an allocation of exactly its size, so that a reader running past one is caught by
    // the address sanitizer.
    std::unique_ptr<unsigned char[]> Copy(const std::string& bytes);

    CompiledResources resources_;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::vector<QrtString> strings_;
    std::vector<QrtData> data_;
    QrtTable table_{};
};

}  // namespace rescomp
