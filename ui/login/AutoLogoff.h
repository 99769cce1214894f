#pragma once
// TAutoLogoff: locks the main window after a period without keyboard or mouse activity and asks for a login
// when the program is activated again.

namespace quelvin {

class TAutoLogoff {
public:
    TAutoLogoff() = default;
};

}  // namespace quelvin
