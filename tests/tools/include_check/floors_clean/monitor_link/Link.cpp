#include "monitor_link/Link.h"
#include "sysio/ports/Port.h"
#include "core/text/Low.h"
