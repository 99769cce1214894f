#pragma once
// Opens help topics as HTML pages: the help file "<folder>/Quelvin Pro 3.chm" stands for the folder
// "<folder>/Quelvin Pro 3", and a topic "Topics\a.htm" for its page "Topics/a.htm".

#include "core/runtime/HelpSystem.h"

#include <QUrl>

#include <functional>
#include <string>

namespace quelvin {

// The page a topic opens: its file in the help folder, or the folder's "index.htm" when it is missing.
std::string HelpPagePath(const std::string& helpFile, const std::string& topic);

// An opener for THelpSystem that shows the page with `open` (QDesktopServices::openUrl when empty). When
// nothing opens it writes a log line; it never raises.
THelpSystem::Opener MakeHelpOpener(std::function<bool(const QUrl&)> open = {});

}  // namespace quelvin
