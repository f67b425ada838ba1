// ShownFrameCopy: a copy of what a window shows of one of its widgets, taken
// from the window's memory (its backing store's image) without holding the
// window's thread. The copy's memory is new: on a loaded or virtual machine
// each of its pages costs some tens of microseconds the first time it is
// written (a maximised view of 8 MB: tens of milliseconds on one thread).
// So the rows are copied on threads of their own, and the window's thread
// copies what is left of them, with those threads, only when the copy is
// needed or before the first event it handles: nothing paints into the
// window's memory, resizes or frees it, before an event, so the copy reads
// what the window showed when it began.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

#include <future>
#include <memory>
#include <vector>

class ShownFrameCopy : public QObject {
public:
    // Starts copying area (device pixels) of shown, the window's memory,
    // which must hold it. On the window's thread, with an application.
    ShownFrameCopy(const QImage& shown, QRect area);
    // Stops copying (the rows under way are waited for), and waits for the
    // threads to end.
    ~ShownFrameCopy() override;
    ShownFrameCopy(const ShownFrameCopy&) = delete;
    ShownFrameCopy& operator=(const ShownFrameCopy&) = delete;

    // The copy, finished here first with the threads.
    const QImage& Frame();

protected:
    // Finishes the copy before the window's thread handles any event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Rows;
    // Copies what is left with the threads (none when copy is false), waits
    // for the rows under way and watches the events no more.
    void Finish(bool copy);

    QImage m_frame;
    std::shared_ptr<Rows> m_rows;
    std::vector<std::future<void>> m_threads;
    bool m_finished = false;
};
