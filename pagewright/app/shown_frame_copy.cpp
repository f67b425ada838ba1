#include "shown_frame_copy.h"

#include <QColorSpace>
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

// The rows of the area, handed out a run at a time to whichever thread
// asks: a thread the machine leaves waiting holds up no more than its run.
struct ShownFrameCopy::Rows {
    const uchar* from = nullptr;
    qsizetype fromStride = 0;
    uchar* to = nullptr;
    qsizetype toStride = 0;
    std::size_t rowBytes = 0;
    int count = 0;
    std::atomic<int> next{0};

    void Copy()
    {
        for (int first = next.fetch_add(kRowsPerRun); first < count; first = next.fetch_add(kRowsPerRun)) {
            for (int y = first; y < std::min(count, first + kRowsPerRun); ++y)
                std::memcpy(to + y * toStride, from + y * fromStride, rowBytes);
        }
    }
    // No run begins after this.
    void Stop() { next.store(count); }

    static constexpr int kRowsPerRun = 32;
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

ShownFrameCopy::~ShownFrameCopy() { Finish(false); }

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
    if (!copy)
        m_rows->Stop();
    m_rows->Copy();
    for (std::future<void>& thread : m_threads)
        thread.get();
    m_threads.clear();
    m_rows.reset();
    if (!copy)
        m_frame = QImage();
}
