/*
 * Starts fontconfig's initialisation on a thread at construction and records the first live
 * instance, so WaitForFontConfig can join that thread before fonts are needed.
 */
#include "skin/font_config_load.h"

#include <fontconfig/fontconfig.h>

#include <atomic>

namespace skin {
namespace {

std::atomic<FontConfigLoad*> started{nullptr};

} // namespace

FontConfigLoad::FontConfigLoad() : m_thread([] { FcInit(); })
{
    FontConfigLoad* none = nullptr;
    started.compare_exchange_strong(none, this);
}

FontConfigLoad::~FontConfigLoad()
{
    FontConfigLoad* self = this;
    // Clears the record only if it still names this instance, so another instance's registration
    // survives.
    started.compare_exchange_strong(self, nullptr);
    Wait();
}

void FontConfigLoad::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

FontConfigLoad* FontConfigLoad::Started() { return started.load(); }

void WaitForFontConfig()
{
    if (FontConfigLoad* load = FontConfigLoad::Started())
        load->Wait();
}

} // namespace skin
