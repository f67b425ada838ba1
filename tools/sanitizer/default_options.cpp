// Linked into every program of the AddressSanitizer build: the runtime's
// settings that hold wherever the program runs (tests, scripts, a program
// started by another), before any ASAN_OPTIONS of the environment.
//
// intercept_tls_get_addr=0: the runtime of this compiler guesses the extent
// of a thread's dynamically loaded thread-local block from the two words
// before it whenever the block's address falls 16 bytes past a page
// boundary, a layout of C libraries before 2.25. With today's C library
// such a block is a plain heap block (small blocks land there often), the
// two words are the allocator's own header, and the leak check at exit
// scans a bogus range for pointers and dies ("Tracer caught signal 11")
// whenever a thread that touched such a block is still alive: a Qt plugin's
// thread-local data in a thread pool's worker. Without the guess the blocks
// are still scanned, as heap blocks the thread's block table points to.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
