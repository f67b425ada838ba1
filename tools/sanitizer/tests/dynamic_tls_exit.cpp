// A program that ends with a thread still alive that holds, in a loaded
// module's thread-local storage, the only pointer to a heap block. The leak
// check at exit must neither fail (stopping the threads, scanning their
// storage) nor call the block lost.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using KeepFunction = void (*)(void*);

KeepFunction keep = nullptr;
std::atomic<int> kept{0};

void* HoldAndWait(void* block)
{
    keep(block);
    kept.fetch_add(1);
    for (;;)
        ::pause();
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE THREADS\n", argv[0]);
        return 2;
    }
    void* module = ::dlopen(argv[1], RTLD_NOW);
    if (module == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 2;
    }
    keep = reinterpret_cast<KeepFunction>(::dlsym(module, "KeepInThisThread"));
    if (keep == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 2;
    }
    const int threads = std::atoi(argv[2]);
    for (int i = 0; i < threads; ++i) {
        pthread_t thread;
        if (::pthread_create(&thread, nullptr, HoldAndWait, std::malloc(64)) != 0)
            return 2;
        ::pthread_detach(thread);
    }
    while (kept.load() < threads)
        ::usleep(1000);
    return 0;
}
