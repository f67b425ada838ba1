// The program's tests print through the print service linked into them
// (the program loads it from its module).
#include "print/qt_print_service.h"

namespace {

const bool kLinkedPrintService = (UsePrintService(&MakeQtPrintService), true);

} // namespace
