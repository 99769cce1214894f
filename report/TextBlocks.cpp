/*
 * Maps a report format's summary type to the text blocks printed on the patient page and on the
 * summary page, each list in print order.
 */
#include "report/TextBlocks.h"

namespace quelvin {

SummaryBlocks SummaryTypeBlocks(int summaryType) {
    using enum TextBlock;
    // Each of types 0 to 5 places all four blocks exactly once, two per page, with Interpretation
    // always second on its page; any other value gives two empty lists.
    switch (summaryType) {
        case 0:
            return {{Comments, PreStudy}, {Medications, Interpretation}};
        case 1:
            return {{Medications, PreStudy}, {Comments, Interpretation}};
        case 2:
            return {{Medications, Comments}, {PreStudy, Interpretation}};
        case 3:
            return {{PreStudy, Interpretation}, {Medications, Comments}};
        case 4:
            return {{Comments, Interpretation}, {Medications, PreStudy}};
        case 5:
            return {{Medications, Interpretation}, {Comments, PreStudy}};
        default:
            return {};
    }
}

}  // namespace quelvin
