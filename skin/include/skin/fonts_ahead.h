// The fonts a program's first window shows, made ready on a thread of its
// own while the window is built: fontconfig's configuration parsed (from
// the program's start, before the application object exists), then the
// font database read and the faces that stand in for the characters the
// given families lack (a Chinese menu in the application's font, a
// temperature's unit sign in the colour bar's face) looked up. Qt keeps
// these for the whole program, the database and the fallbacks guarded by
// its own lock: the window's thread finds them ready, or waits for the
// lookup under way instead of making its own. The fonts' sizes (engines)
// each thread loads for itself.
#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace skin {

// A family and a text laid out in it; an empty family names the
// application's font.
struct FontAheadText {
    QString family;
    QString text;
};

class FontsAhead {
public:
    // Starts parsing the font configuration; no application object needed.
    FontsAhead();
    // Waits for the work to end.
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;

    // Once a QGuiApplication exists: the database and the texts' fallbacks
    // next, on the same thread. Given once.
    void LayOut(std::vector<FontAheadText> texts);
    // Waits for the work to end (a holder never given texts ends after
    // the configuration).
    void Wait();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_given;
    std::vector<FontAheadText> m_texts;
    bool m_hasTexts = false;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace skin
