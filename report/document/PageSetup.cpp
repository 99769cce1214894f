/*
 * Builds borderless Letter and A4 setups, A4 converted from millimetres at 25.4 per inch.
 */
#include "report/document/PageSetup.h"

namespace quelvin {

PageSetup LetterPageSetup() {
    return PageSetup{8.5, 11.0, 0, 0, 0, 0};
}

PageSetup A4PageSetup() {
    return PageSetup{210.0 / 25.4, 297.0 / 25.4, 0, 0, 0, 0};
}

}  // namespace quelvin
