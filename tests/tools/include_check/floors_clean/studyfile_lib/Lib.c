#include <stdio.h>
#include "core/text/Low.h"
#include <lib.h>
