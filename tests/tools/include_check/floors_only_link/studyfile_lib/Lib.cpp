#include "monitor_link/Link.h"
