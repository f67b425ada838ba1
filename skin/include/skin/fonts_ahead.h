// The fonts a program's first window shows, made ready on a thread of its
// own while the window is built: the font database read (fontconfig's
// configuration parsed and every face listed, the largest part of a
// start's text) and the faces that stand in for the characters the given
// families lack (a Chinese menu in the application's font, a temperature's
// unit sign in the colour bar's face) looked up. Qt keeps both for the
// whole program, guarded by its own lock: the window's thread finds them
// ready, or waits for the lookup under way instead of making its own. The
// fonts' sizes (engines) each thread loads for itself.
#pragma once

#include <QString>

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
    // Starts the work; a QGuiApplication exists.
    explicit FontsAhead(std::vector<FontAheadText> texts);
    // Waits for the work to end.
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;

    void Wait();

private:
    std::thread m_thread;
};

} // namespace skin
