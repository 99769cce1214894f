#pragma once
// What a transfer dialog shows, kept by its logic so that tests read it without a window: the caption, the
// list of detail lines and the progress fill. The view listens and mirrors each change. The list's rule
// (AddLogLine) is the one both transfer dialogs follow.

#include "monitor/TransferServices.h"

#include <functional>
#include <string>
#include <vector>

namespace quelvin {

class TransferDisplay {
public:
    enum class Change {
        Caption,
        LineAdded,  // the last line of Lines()
        Cleared,
        Progress,
        Controls,  // buttons and other parts the dialog's own logic keeps
    };
    using Listener = std::function<void(Change)>;

    explicit TransferDisplay(TransferServices services);

    void SetListener(Listener listener) { listener_ = std::move(listener); }
    void Notify(Change change) const;

    // "CLEAR" empties the list; any other text is added to it and, with the setting "Log Enabled" on,
    // written to the program log with the tag "INFO ".
    void AddLogLine(const std::string& text);
    void SetCaption(const std::string& text);
    // The caption and a list line.
    void CaptionAndLine(const std::string& text);
    void SetProgress(int position);
    void SetProgressMax(int maximum);

    const std::string& Caption() const { return caption_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    int Progress() const { return progress_; }
    int ProgressMax() const { return progressMax_; }

    const TransferServices& Services() const { return services_; }
    // Text `number` of the language library.
    std::string Text(int number) const;

private:
    TransferServices services_;
    Listener listener_;
    std::string caption_;
    std::vector<std::string> lines_;
    int progress_ = 0;
    int progressMax_ = 0;
};

}  // namespace quelvin
