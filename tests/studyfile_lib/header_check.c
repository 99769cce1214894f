/* The public header compiles on its own as C99 with every warning an error. */
#include <qvp_dll_proj.h>

uint16_t (*const qvp_header_check_c)(uint16_t, uint16_t, uint16_t, TBPRec*, char*) = GetBP;
