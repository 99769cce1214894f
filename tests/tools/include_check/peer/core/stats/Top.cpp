#include "core/commandfile/Action.h"
