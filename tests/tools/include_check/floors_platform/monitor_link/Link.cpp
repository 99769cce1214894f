#include "core/text/Low.h"
#include "platform/ports/SerialPort.h"
