#include "../../core/text/Low.h"
