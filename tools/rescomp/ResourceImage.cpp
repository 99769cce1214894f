#include "tools/rescomp/ResourceImage.h"

#include <cstring>

namespace rescomp {

std::unique_ptr<unsigned char[]> ResourceImage::Copy(const std::string& bytes) {
    auto block = std::make_unique<unsigned char[]>(bytes.size());
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

ResourceImage::ResourceImage(CompiledResources resources) : resources_(std::move(resources)) {
    for (const auto& s : resources_.Strings) {
        blocks_.push_back(Copy(s.Bytes));
        strings_.push_back({s.Number, static_cast<uint32_t>(s.Bytes.size()), blocks_.back().get()});
    }
    for (const auto& d : resources_.Data) {
        blocks_.push_back(Copy(d.Bytes));
        data_.push_back({d.Kind, static_cast<uint32_t>(d.Bytes.size()), d.Name.c_str(), blocks_.back().get()});
    }
    table_ = {QRT_MAGIC,
              QRT_ABI_VERSION,
              QRT_CODE_PAGE_1252,
              static_cast<uint32_t>(strings_.size()),
              strings_.empty() ? nullptr : strings_.data(),
              static_cast<uint32_t>(data_.size()),
              data_.empty() ? nullptr : data_.data()};
}

}  // namespace rescomp
