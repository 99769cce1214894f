#include "tools/rescomp/ResourceImage.h"

namespace rescomp {

ResourceImage::ResourceImage(CompiledResources resources) : resources_(std::move(resources)) {
    for (const auto& s : resources_.Strings)
        strings_.push_back({s.Number, static_cast<uint32_t>(s.Bytes.size()),
                            reinterpret_cast<const unsigned char*>(s.Bytes.data())});
    for (const auto& d : resources_.Data)
        data_.push_back({d.Kind, static_cast<uint32_t>(d.Bytes.size()), d.Name.c_str(),
                         reinterpret_cast<const unsigned char*>(d.Bytes.data())});
    table_ = {QRT_MAGIC,
              QRT_ABI_VERSION,
              QRT_CODE_PAGE_1252,
              static_cast<uint32_t>(strings_.size()),
              strings_.empty() ? nullptr : strings_.data(),
              static_cast<uint32_t>(data_.size()),
              data_.empty() ? nullptr : data_.data()};
}

}  // namespace rescomp
