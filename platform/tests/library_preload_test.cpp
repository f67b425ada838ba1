// Libraries opened ahead of their first use: each that is there is loaded
// once the preload is waited for, one that is not is passed over.
#include "platform/library_preload.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace platform {
namespace {

bool Loaded(const char* soname)
{
    void* handle = ::dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr)
        ::dlclose(handle);
    return handle != nullptr;
}

TEST(LibraryPreload, LoadsEachLibraryThereAndPassesOverTheOthers)
{
    // A library none of the suite's test programs links.
    constexpr char kLibrary[] = "libexpat.so.1";
    if (Loaded(kLibrary))
        GTEST_SKIP() << kLibrary << " is loaded already";
    {
        LibraryPreload preload({QStringLiteral("/nonexistent/libkestrel-absent.so.1"), QString::fromLatin1(kLibrary),
                                QStringLiteral("libkestrel-absent.so.1")});
        preload.Wait();
        EXPECT_TRUE(Loaded(kLibrary));
        // Waited for again, and by the destructor: nothing more happens.
        preload.Wait();
    }
    EXPECT_TRUE(Loaded(kLibrary)) << "it stays loaded";
    // Nothing to open: no thread, nothing to wait for.
    LibraryPreload none({});
    none.Wait();
}

} // namespace
} // namespace platform
