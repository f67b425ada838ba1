// A module with a 16-byte thread-local block, loaded with dlopen: each thread
// that touches it gets the block from malloc (dynamic thread-local storage).
// Blocks of this size are the ones the sanitizers' runtime mistook for an
// old C library's, reading a bogus address range to scan for pointers.
__thread void* kept[2];

void KeepInThisThread(void* pointer) { kept[0] = pointer; }
