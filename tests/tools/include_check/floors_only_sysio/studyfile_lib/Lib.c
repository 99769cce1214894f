#include <sysio/usb/Cable.h>
