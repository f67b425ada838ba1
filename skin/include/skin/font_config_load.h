// The font configuration, read beside the program's start.
#pragma once

#include <thread>

namespace skin {

// Reading the font configuration (the configuration files and the font
// caches) is the largest single cost of a window's first text: about a
// fifth of what a program does before its first paint. Nothing before the
// first text needs it, so a program makes this object as it starts: a
// thread of its own reads the configuration while the program makes its
// application object and reads its settings, and Wait() (from the first
// window's build) lets the first text find it read. A text measured before
// Wait() reads the configuration again itself: correct, only slower.
class FontConfigLoad {
public:
    FontConfigLoad();
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad&) = delete;
    FontConfigLoad& operator=(const FontConfigLoad&) = delete;

    // Returns once the configuration has been read; at once after the first
    // call.
    void Wait();

    // The load the program started, for the code that builds its first
    // window (nullptr when none was started: a test, a tool).
    static FontConfigLoad* Started();

private:
    std::thread m_thread;
};

// FontConfigLoad::Started()->Wait() where a load was started.
void WaitForFontConfig();

} // namespace skin
