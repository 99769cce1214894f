/*
 * Keeps the current help topic and hands it, with the help file's name, to the platform's opener.
 */
#include "core/runtime/HelpSystem.h"

#include "core/text/CharSet.h"

namespace quelvin {

THelpSystem* HelpSystem = nullptr;

void THelpSystem::SetTopic(std::string_view topic) {
    topic_ = TrimBlanksAndControls(topic);
}

void THelpSystem::ShowHelp() {
    if (topic_.empty() || !opener_) return;
    opener_(helpFile_, topic_);
}

std::string HelpFileIn(const std::string& programFolder) {
    std::string path = programFolder;
    // Adds a separator only when one is missing, so "dir" and "dir/" give the same path.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path + "Quelvin Pro 3.chm";
}

}  // namespace quelvin
