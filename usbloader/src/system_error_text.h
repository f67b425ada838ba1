// The system's reason for a failed file operation, in the loader's language
// (Chinese, as the programs of the suite speak), for its log lines.
#ifndef USBLOADER_SYSTEM_ERROR_TEXT_H
#define USBLOADER_SYSTEM_ERROR_TEXT_H

#include <string>

namespace usbloader {

// The reason behind errno value `error`; a cause without a sentence of its
// own gives the system's text and the number.
std::string systemErrorText(int error);

}  // namespace usbloader

#endif
