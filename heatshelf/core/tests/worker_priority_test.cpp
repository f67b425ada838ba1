// The browser's threads weigh against the window's as their work asks: work
// over a whole folder on every processor (open tests, thumbnails,
// subfolders) runs nicer than the thread that made it, so that a busy
// machine never keeps the window from painting and answering; the next
// image the user asked for runs as the window does. Read from the kernel's
// own record of each thread (/proc/self/task/<id>/stat).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "heatshelf/folder_scan.h"
#include "heatshelf/image_stepper.h"
#include "heatshelf/image_view_core.h"
#include "heatshelf/subfolder_reader.h"
#include "heatshelf/thumbnail_cache.h"
#include "heatshelf/thumbnail_worker.h"
#include "shelf_test_support.h"

namespace heatshelf {
namespace {

// The nice value of each thread of this process whose name starts with
// prefix, by thread id.
std::map<int, int> NiceOfThreads(const std::string& prefix) {
    std::map<int, int> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "id (name) state ..." : the name may hold blanks, the fields after
        // it do not; the nice value is the 19th field.
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const std::string name = line.mid(open + 1, close - open - 1).toStdString();
        if (name.rfind(prefix, 0) != 0) continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // fields[0] is the 3rd field (state): the 19th is fields[16].
        if (fields.size() > 16) out[id.toInt()] = fields[16].toInt();
    }
    return out;
}

struct Case {
    const char* what;
    std::string threads;  // their names' start
    int nicer;            // than the thread that made them
    std::function<std::shared_ptr<void>(const QString& folder)> make;
};

class WorkerPriorityTest : public ::testing::TestWithParam<Case> {};

// Each kind, made by a thread started at a nice value of its own (a program
// started niced keeps its threads' order: raised from there, capped at 19).
TEST_P(WorkerPriorityTest, ThreadsRunAtTheirWeightAgainstTheirMaker) {
    heatshelf_test::ensureApplication();
    const Case& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    errno = 0;
    const int base = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    ASSERT_EQ(errno, 0);
    for (int raise : {0, 3, 17}) {
        const int makerNice = std::min(base + raise, 19);
        SCOPED_TRACE(testing::Message() << c.what << ", made at nice " << makerNice);
        std::map<int, int> seen;
        // Raising a nice value needs no privilege; each maker is a thread of
        // its own, so that the test's thread keeps its own value.
        std::thread maker([&] {
            ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), makerNice), 0);
            const std::shared_ptr<void> object = c.make(folder.path());
            // The threads lower themselves as they start.
            for (int i = 0; i < 2000; ++i) {
                seen = NiceOfThreads(c.threads);
                bool all = !seen.empty();
                for (const auto& [id, nice] : seen) all = all && nice == std::min(makerNice + c.nicer, 19);
                if (all) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        maker.join();
        ASSERT_FALSE(seen.empty()) << "no thread named " << c.threads;
        for (const auto& [id, nice] : seen) EXPECT_EQ(nice, std::min(makerNice + c.nicer, 19)) << "thread " << id;
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.what; }

INSTANTIATE_TEST_SUITE_P(
    BrowserThreads, WorkerPriorityTest,
    ::testing::Values(
        Case{"FolderScan", "folder-scan", 5,
             [](const QString&) -> std::shared_ptr<void> {
                 auto test = std::make_shared<OpenTest>();
                 auto scan = std::make_shared<FolderScan>(*test, 2);
                 return std::make_shared<std::pair<std::shared_ptr<OpenTest>, std::shared_ptr<FolderScan>>>(test, scan);
             }},
        Case{"ThumbnailWorker", "thumbnails", 5,
             [](const QString& folder) -> std::shared_ptr<void> {
                 return std::make_shared<ThumbnailWorker>(folder, QSize(64, 48), thermcore::ExportedCalls(), 2);
             }},
        Case{"SubfolderReader", "subfolders", 5,
             [](const QString&) -> std::shared_ptr<void> { return std::make_shared<SubfolderReader>(2); }},
        Case{"ImageStepper", "image-stepper", 0,
             [](const QString& folder) -> std::shared_ptr<void> {
                 return std::make_shared<ImageStepper>(std::make_unique<ImageViewCore>(folder),
                                                       std::make_unique<ImageViewCore>(folder));
             }}),
    CaseName);

}  // namespace
}  // namespace heatshelf
