#pragma once
#include "core/text/Low.h"
#include <sys/ioctl.h>
