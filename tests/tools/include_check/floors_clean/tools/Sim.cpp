#include "../ui/Main.h"
#include "ui/Main.h"
