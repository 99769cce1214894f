#pragma once
// The real dialogs and boxes the login runs on.

#include "ui/login/LoginLoop.h"

namespace quelvin {

// ShowLoginPrompt, ShowChangePassword, and the boxes: texts 423 to 425 as information, 426 and 427 as
// warnings.
LoginDialogs ProgramLoginDialogs();

}  // namespace quelvin
