#pragma once
#include <sys/ioctl.h>
#include "core/text/Low.h"
