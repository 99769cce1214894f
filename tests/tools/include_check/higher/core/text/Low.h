#pragma once
#include "core/ini/Middle.h"
