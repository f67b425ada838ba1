#include "shown_frame_copy.h"

#include <QColorSpace>
#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

// The rows of the area, handed out a run at a time to whichever thread
// asks: a thread the machine leaves waiting holds up no more than its run,
// and one that has not begun by the time the copy is finished is not
// waited for (it finds no rows left and touches no pixel).
struct ShownFrameCopy::Rows {
    const uchar* from = nullptr;
    qsizetype fromStride = 0;
    uchar* to = nullptr;
    qsizetype toStride = 0;
    std::size_t rowBytes = 0;
    int count = 0;

    // Copies runs until none is left (none is, once stopped).
    void Copy()
    {
        for (int first = Begin(); first < count; first = Begin()) {
            for (int y = first; y < std::min(count, first + kRowsPerRun); ++y)
                std::memcpy(to + y * toStride, from + y * fromStride, rowBytes);
            const std::lock_guard hold(lock);
            if (--copying == 0)
                ended.notify_all();
        }
    }
    // No run begins after this; returns once the runs under way have ended.
    void Stop()
    {
        std::unique_lock hold(lock);
        next = count;
        ended.wait(hold, [this] { return copying == 0; });
    }

    static constexpr int kRowsPerRun = 32;

private:
    // The first row of the next run, counted as under way; count when none
    // is left.
    int Begin()
    {
        const std::lock_guard hold(lock);
        if (next >= count)
            return count;
        const int first = next;
        next = std::min(count, next + kRowsPerRun);
        ++copying;
        return first;
    }

    std::mutex lock;
    std::condition_variable ended;
    int next = 0;
    int copying = 0;
};

namespace {

// A thread for each this many bytes, up to kMostThreads.
constexpr qsizetype kBytesPerThread = qsizetype(1) << 20;
constexpr qsizetype kMostThreads = 4;

} // namespace

ShownFrameCopy::ShownFrameCopy(const QImage& shown, QRect area)
{
    area = area.intersected(shown.rect());
    if (area.isEmpty() || shown.depth() % 8 != 0) {
        m_finished = true;
        return;
    }
    m_frame = QImage(area.size(), shown.format());
    if (m_frame.isNull()) {
        m_finished = true;
        return;
    }
    m_frame.setDevicePixelRatio(shown.devicePixelRatio());
    m_frame.setColorSpace(shown.colorSpace());
    const int pixelBytes = shown.depth() / 8;
    m_rows = std::make_shared<Rows>();
    m_rows->from = shown.constBits() + area.y() * shown.bytesPerLine() + qsizetype(area.x()) * pixelBytes;
    m_rows->fromStride = shown.bytesPerLine();
    m_rows->to = m_frame.bits();
    m_rows->toStride = m_frame.bytesPerLine();
    m_rows->rowBytes = std::size_t(area.width()) * std::size_t(pixelBytes);
    m_rows->count = area.height();
    const qsizetype threads = std::clamp(m_frame.sizeInBytes() / kBytesPerThread, qsizetype(1), kMostThreads);
    try {
        for (qsizetype i = 0; i < threads; ++i)
            m_threads.push_back(std::async(std::launch::async, [rows = m_rows] { rows->Copy(); }));
    } catch (const std::system_error&) {
        // No thread to be had: Finish() copies the rest.
    }
    QCoreApplication::instance()->installEventFilter(this);
}

ShownFrameCopy::~ShownFrameCopy()
{
    Finish(false);
    for (std::future<void>& thread : m_threads)
        thread.wait();
}

const QImage& ShownFrameCopy::Frame()
{
    Finish(true);
    return m_frame;
}

bool ShownFrameCopy::eventFilter(QObject* watched, QEvent* event)
{
    Finish(true);
    return QObject::eventFilter(watched, event);
}

void ShownFrameCopy::Finish(bool copy)
{
    if (m_finished)
        return;
    m_finished = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (copy)
        m_rows->Copy();
    m_rows->Stop();
    if (!copy)
        m_frame = QImage();
}
