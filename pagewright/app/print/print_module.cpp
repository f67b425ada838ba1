// The module that holds the print service and Qt's printing support, loaded
// when a command first needs them (PrintService).
#include "print/qt_print_service.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT CPrintService* kestrel_make_print_service()
{
    return MakeQtPrintService();
}

// The entry's type is the one the program resolves it as.
static_assert(std::is_same_v<decltype(&kestrel_make_print_service), MakePrintService>);
