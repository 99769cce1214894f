// The public header compiles on its own as C++20 with every warning an error.
#include <qvp_dll_proj.h>

[[maybe_unused]] uint16_t (*const qvp_header_check_cxx)(uint16_t, uint16_t, uint16_t, TBPRec*, char*) = GetBP;
