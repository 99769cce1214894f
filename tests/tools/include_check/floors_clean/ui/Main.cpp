#include <QtCore/QString>
#include "Local.h"
#include "moc_Main.cpp"
#include "monitor_link/Link.h"
#include "studyfile_lib/Lib.h"
#include "ui_Main.h"
