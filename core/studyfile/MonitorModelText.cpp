/*
 * Picks a numbered resource text by testing the configuration's flags in a fixed order, so the
 * first true flag decides. A configuration with no flag set gets an empty text.
 */
#include "core/studyfile/MonitorModelText.h"

#include "core/runtime/ResourceDLL.h"
#include "core/studyfile/QuelvinProFile.h"

namespace quelvin {

std::string MonitorModelText(TQuelvinProFile& study) {
    const TAMUConfig config = study.GetAMUConfig();
    if (config.OlderTypeOne) return GetResourceString(362);
    if (config.OlderOther) return GetResourceString(361);
    if (config.IsMerlo1) return GetResourceString(382);
    if (config.IsMerlo2) {
        // A second-generation monitor whose subtype is neither 0 nor 1 also gets an empty text.
        switch (study.GetMerlo2Subtype()) {
            case 0:
                return GetResourceString(383);
            case 1:
                return GetResourceString(384);
            default:
                return {};
        }
    }
    return {};
}

}  // namespace quelvin
