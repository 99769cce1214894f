#include "studyfile_lib/Lib.h"
