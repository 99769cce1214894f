/* A host written in C: includes the library's header, links the library and asks for its version. */
#include "m2dllprj.h"

#include <stdio.h>

int main(void) {
    uint16_t version = 0;
    const uint16_t result = GetVersion();
    if (GetDLLVersion(&version) != 1 || result != M2_INTERFACE_VERSION || version != result) {
        fprintf(stderr, "GetVersion gave %u, GetDLLVersion %u\n", (unsigned)result, (unsigned)version);
        return 1;
    }
    printf("GetVersion = %u\n", (unsigned)result);
    return 0;
}
