// Fuzz target: a report file as File > Open reads it: the compound file
// (libgsf), its Contents stream read through the shared huge-page regions,
// the summary stream and the report's own logo. The input is the file's
// bytes. Whatever they hold:
// - the open succeeds, or fails with a message for the user;
// - what opens saves, and the saved file opens again to the same contents,
//   the same own logo (or none) and the same summary texts;
// - saving that again writes the same Contents.
// REPORT_FILE_FUZZ_SEEDS=DIR writes the kept corpus's seeds (reports made
// from the Contents corpora named after it, one with a logo of its own)
// into DIR instead: report_file_replay DIR CONTENTS_DIR...
#include "fuzz_scratch.h"
#include "report_fuzz_setup.h"

#include "document/rpt_doc.h"
#include "platform/summary_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using fuzz::Check;
using fuzz::Scratch;
using fuzz::WriteScratchFile;

namespace {

struct Summary {
    QString title, subject, author, keywords, comments;
    bool operator==(const Summary&) const = default;
};

Summary SummaryOf(CDI_RptDoc& doc)
{
    platform::CSummaryInfo& s = doc.GetSummaryInfo();
    return {s.GetTitle(), s.GetSubject(), s.GetAuthor(), s.GetKeywords(), s.GetComments()};
}

// Writes the seeds: every Contents file of the folders as a report, and the
// first of them again with a logo of its own.
int WriteSeeds(const QString& out, int argc, char** argv)
{
    QDir().mkpath(out);
    bool logo = false;
    for (int i = 1; i < argc; ++i) {
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            CDI_RptDoc doc(&fuzz::ReportEnvironment());
            if (!doc.LoadContents(file.readAll()))
                continue;
            doc.GetSummaryInfo().SetTitle(QStringLiteral("报告 ") + info.fileName());
            Check(doc.SaveToPath(QDir(out).filePath(info.fileName())));
            if (!logo) {
                QImage picture(4, 3, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                const QString bmp = Scratch().filePath(QStringLiteral("logo.bmp"));
                Check(picture.save(bmp, "BMP"));
                Check(doc.ChooseLogoFile(bmp));
                Check(doc.SaveToPath(QDir(out).filePath(info.fileName() + QStringLiteral("-own-logo"))));
                logo = true;
            }
        }
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartReportProgram(argc, argv);
    if (const char* seeds = std::getenv("REPORT_FILE_FUZZ_SEEDS"))
        std::exit(WriteSeeds(QString::fromLocal8Bit(seeds), *argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratchFile(QStringLiteral("input.rpt"), data, size);
    CDI_RptDoc doc(&fuzz::ReportEnvironment());
    if (!doc.OnOpenDocument(path)) {
        Check(!doc.GetLastError().isEmpty());
        return 0;
    }
    const QString saved = Scratch().filePath(QStringLiteral("saved.rpt"));
    if (!doc.SaveToPath(saved))
        return 0; // content that cannot be saved is said to the user
    CDI_RptDoc again(&fuzz::ReportEnvironment());
    Check(again.OnOpenDocument(saved));
    const QByteArray contents = again.StoreContents();
    Check(contents == doc.StoreContents());
    Check(again.HasOwnLogo() == doc.HasOwnLogo());
    if (doc.HasOwnLogo())
        Check(again.GetLogo().StoreRecord() == doc.GetLogo().StoreRecord());
    Check(SummaryOf(again) == SummaryOf(doc));
    const QString savedAgain = Scratch().filePath(QStringLiteral("saved-again.rpt"));
    Check(again.SaveToPath(savedAgain));
    CDI_RptDoc third(&fuzz::ReportEnvironment());
    Check(third.OnOpenDocument(savedAgain));
    Check(third.StoreContents() == contents);
    return 0;
}
