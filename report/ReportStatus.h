#pragma once
// The small window that tells which page a report run is writing and offers Abort. The program shows a
// window; an unattended run shows nothing, and tests record the calls.

#include <functional>
#include <string>

namespace quelvin {

class ReportStatus {
public:
    virtual ~ReportStatus() = default;
    // Shows the status; `onAbort` is what its Abort button calls (offered only when `abortable`).
    virtual void Show(bool abortable, std::function<void()> onAbort) = 0;
    // The text shown, code-page bytes.
    virtual void SetText(const std::string& text) = 0;
    // Hides the status and forgets the abort call.
    virtual void Hide() = 0;
};

}  // namespace quelvin
