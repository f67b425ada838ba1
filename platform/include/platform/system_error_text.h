// The system's cause of a failed file operation (an errno value) as the
// programs say it, in Chinese.
#pragma once

#include <QString>

namespace platform {

// "磁盘空间不足" for ENOSPC and so on; a cause without its own words gives
// the system's text with its number.
QString SystemErrorText(int error);

// Whether error means that the disk (or the user's share of it) is full.
bool IsOutOfSpace(int error);

} // namespace platform
