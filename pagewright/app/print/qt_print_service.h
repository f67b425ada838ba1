// The print service over Qt's printing support: built into the module
// libkestrel_print_qt.so, and linked by the tests (UsePrintService).
#pragma once

#include "print_service.h"

// A new service (the caller owns it).
CPrintService* MakeQtPrintService();
