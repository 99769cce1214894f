#include "ui_Main.h"
#include "moc_Main.cpp"
#include <QtCore/QString>
#include "monitor_link/Link.h"
#include "studyfile_lib/Lib.h"
#include "Local.h"
