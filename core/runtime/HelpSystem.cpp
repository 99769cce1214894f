#include "core/runtime/HelpSystem.h"

namespace quelvin {

THelpSystem* HelpSystem = nullptr;

void THelpSystem::SetTopic(std::string_view topic) {
    // Blanks and control characters, as a trim of typed or stored text does.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!topic.empty() && blank(topic.front())) topic.remove_prefix(1);
    while (!topic.empty() && blank(topic.back())) topic.remove_suffix(1);
    topic_ = std::string(topic);
}

void THelpSystem::ShowHelp() {
    if (topic_.empty() || !opener_) return;
    opener_(helpFile_, topic_);
}

std::string HelpFileIn(const std::string& programFolder) {
    std::string path = programFolder;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path + "Quelvin Pro 3.chm";
}

}  // namespace quelvin
