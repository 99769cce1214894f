#include "tools/m2sim/CommandLengths.h"

namespace m2sim {

size_t HostPayloadLength(uint8_t command) {
    switch (command) {
        case 0x00:  // identify
        case 0x05:  // status
        case 0x40:  // configuration bytes
        case 'E':   // measurement counters
            return 1;
        case ';':   // read host page p
        case '8':   // read timestamp n
        case '7':   // latch timestamp n
        case '6':   // read schedule entry i
        case 0xB4:  // time dither
            return 2;
        case '4':   // count, dumps, erase
        case 0x10:  // switches, sleep, programming steps, pressure read
        case 0x16:  // maximum pressure
        case 0x17:  // target pressure
        case 'y':   // fetch reply bytes
            return 3;
        case '~':  // secondary controller: register, value1, value2
            return 4;
        case '5':  // write schedule entry: i, hour, minute, interval, kind
            return 6;
        case '?':  // configuration byte 0 and six zero bytes
            return 8;
        case ':':  // write host page: p and 8 data bytes
            return 10;
        default:
            return 0;
    }
}

}  // namespace m2sim
