/*
 * Builds a QrtTable in memory from compiled resources. Each string and data resource gets its own
 * copied block. The entries point at those blocks and at the names kept in resources_. The header
 * gets counts, array pointers and a checksum, and Readable lists every region the table refers to.
 */
#include "tools/rescomp/ResourceImage.h"

#include <cstring>

namespace rescomp {

std::unique_ptr<unsigned char[]> ResourceImage::Copy(const std::string& bytes) {
    auto block = std::make_unique<unsigned char[]>(bytes.size());
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

// Strings are copied before data, so blocks_ holds the string blocks first and the data blocks
// after them, and Readable indexes on that order. Entry pointers survive blocks_ growing because
// each block is a separate heap allocation.
ResourceImage::ResourceImage(CompiledResources resources) : resources_(std::move(resources)) {
    for (const auto& s : resources_.Strings) {
        blocks_.push_back(Copy(s.Bytes));
        strings_.push_back({s.Number, static_cast<uint32_t>(s.Bytes.size()), blocks_.back().get()});
    }
    for (const auto& d : resources_.Data) {
        blocks_.push_back(Copy(d.Bytes));
        data_.push_back(
            {d.Kind, static_cast<uint32_t>(d.Bytes.size()), d.Name.c_str(), blocks_.back().get()});
    }
    table_.magic = QRT_MAGIC;
    table_.abi_version = QRT_ABI_VERSION;
    table_.code_page = QRT_CODE_PAGE_1252;
    table_.string_count = static_cast<uint32_t>(strings_.size());
    table_.data_count = static_cast<uint32_t>(data_.size());
    // An empty array is stored as a null pointer together with its zero count.
    table_.strings = strings_.empty() ? nullptr : strings_.data();
    table_.data = data_.empty() ? nullptr : data_.data();
    // Seal runs last because the checksum covers the finished header, counts and pointers
    // included.
    Seal();
}

void ResourceImage::Seal() {
    table_.checksum = quelvin::ResourceTableChecksum(table_);
}

std::vector<quelvin::ReadableRange> ResourceImage::Readable() const {
    auto bytes = [](const void* p, size_t size) {
        return quelvin::ReadableRange(static_cast<const unsigned char*>(p), size);
    };
    std::vector<quelvin::ReadableRange> ranges{bytes(&table_, sizeof table_),
                                               bytes(strings_.data(), strings_.size() * sizeof(QrtString)),
                                               bytes(data_.data(), data_.size() * sizeof(QrtData))};
    for (size_t i = 0; i < resources_.Strings.size(); ++i)
        ranges.push_back(bytes(blocks_[i].get(), resources_.Strings[i].Bytes.size()));
    for (size_t i = 0; i < resources_.Data.size(); ++i) {
        const CompiledData& d = resources_.Data[i];
        // Data blocks start after all string blocks, so data resource i is at
        // blocks_[Strings.size() + i].
        ranges.push_back(bytes(blocks_[resources_.Strings.size() + i].get(), d.Bytes.size()));
        // Names are listed with their terminating NUL, one byte past Name.size().
        ranges.push_back(bytes(d.Name.c_str(), d.Name.size() + 1));
    }
    return ranges;
}

}  // namespace rescomp
