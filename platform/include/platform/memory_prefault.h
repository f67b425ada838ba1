// Mapping the pages of a new block at once, before it is filled.
#pragma once

#include <cstddef>

namespace platform {

// Has the system map the whole pages inside [data, data + size) for writing
// in one call, for a large block that is filled right after it is made (a
// camera file's bytes read from a report): it would otherwise take a page
// fault for each page as it is first written, which costs far more than
// the filling (most of all in a virtual machine). Only a hint: a system
// without it (Linux before 5.14) maps the pages as they are written.
void PrefaultForWriting(void* data, std::size_t size);

} // namespace platform
