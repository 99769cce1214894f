#pragma once
// The system's date-and-time settings, opened from the program-study dialog's clock panel. Linux has no
// one such program: the first of a fixed list of desktops' tools found on PATH is used.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvin {

struct DateTimeSettingsTool {
    std::string Program;  // the full path of the program found on PATH
    std::vector<std::string> Arguments;
};

// The tools looked for, in this order: "gnome-control-center datetime", "kcmshell6 kcm_clock",
// "kcmshell5 clock", "cinnamon-settings calendar", "xfce4-datetime-settings".
struct DateTimeToolName {
    std::string_view Program;
    std::vector<std::string_view> Arguments;
};
const std::vector<DateTimeToolName>& DateTimeSettingsTools();

// The first listed tool that is an executable file in a folder of PATH; none when PATH has none of them.
std::optional<DateTimeSettingsTool> FindDateTimeSettingsTool();
// Starts the tool detached (it outlives the dialog); false when it could not be started.
bool StartDateTimeSettings(const DateTimeSettingsTool& tool);

}  // namespace quelvin
