#include <lib.h>
#include <stdio.h>
#include "core/text/Low.h"
