#include "core/ini/Middle.h"
#include "core/text/Low.h"
