#pragma once
// The four text blocks of a test that the patient page and the summary page share out between them by the
// report format's summary type.

#include <vector>

namespace quelvin {

enum class TextBlock { Comments, Medications, Interpretation, PreStudy };

struct SummaryBlocks {
    std::vector<TextBlock> PatientPage;
    std::vector<TextBlock> SummaryPage;
    bool operator==(const SummaryBlocks&) const = default;
};

// The blocks of each page, in print order, for summary type 0 to 5; none on either page for any other type.
SummaryBlocks SummaryTypeBlocks(int summaryType);

}  // namespace quelvin
