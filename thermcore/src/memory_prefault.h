// Mapping the pages of a new buffer at once, before it is written.
#pragma once

#include <cstddef>

namespace thermcore {

// Asks the system to map the whole pages inside [data, data + size) for
// writing in one call: a large new buffer would otherwise take a page fault
// for each of its pages as it is first written, which costs more than the
// writing itself (most of all in a virtual machine). Only a hint: where the
// system does not offer it (before Linux 5.14), the pages are mapped as
// they are written, as always.
void prefaultForWriting(void* data, size_t size);

}  // namespace thermcore
