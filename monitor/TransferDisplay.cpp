/*
 * Keeps what a transfer dialog shows (the caption, the detail lines and the progress position and
 * maximum) and, after each change, tells the one listener which part changed. AddLogLine may also
 * copy a line to the program log through the services.
 */
#include "monitor/TransferDisplay.h"

#include "core/runtime/Log.h"
#include "core/settings/ConfigFile.h"

namespace quelvin {

TransferDisplay::TransferDisplay(TransferServices services) : services_(std::move(services)) {}

void TransferDisplay::Notify(Change change) const {
    // With no listener set, changes are still stored; only the telling is skipped.
    if (listener_) listener_(change);
}

void TransferDisplay::AddLogLine(const std::string& text) {
    // Only the exact text "CLEAR" empties the list; it is neither stored nor logged.
    if (text == "CLEAR") {
        lines_.clear();
        Notify(Change::Cleared);
        return;
    }
    lines_.push_back(text);
    // The listener hears of the line before it is logged.
    Notify(Change::LineAdded);
    // The setting is read for every line, so turning it on or off acts from the next line; missing
    // Settings means no logging.
    if (services_.Settings && services_.Settings().GetLogEnabled()) {
        if (TLog* log = TransferLog(services_)) log->WriteLine(text, "INFO ");
    }
}

void TransferDisplay::SetCaption(const std::string& text) {
    caption_ = text;
    Notify(Change::Caption);
}

void TransferDisplay::CaptionAndLine(const std::string& text) {
    // The listener hears Caption first, then LineAdded (or Cleared, when the text is "CLEAR").
    SetCaption(text);
    AddLogLine(text);
}

void TransferDisplay::SetProgress(int position) {
    // Stored as given, with no check against the maximum.
    progress_ = position;
    Notify(Change::Progress);
}

void TransferDisplay::SetProgressMax(int maximum) {
    progressMax_ = maximum;
    Notify(Change::Progress);
}

std::string TransferDisplay::Text(int number) const {
    // Without a Text function every number gives an empty string.
    return services_.Text ? services_.Text(number) : std::string();
}

}  // namespace quelvin
