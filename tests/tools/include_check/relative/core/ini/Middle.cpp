#include "../text/Low.h"
