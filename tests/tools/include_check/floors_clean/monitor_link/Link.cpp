#include "monitor_link/Link.h"
#include "core/text/Low.h"
#include "sysio/ports/Port.h"
