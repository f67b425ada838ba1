// Fuzz target: a recovery copy as the next start finds it in the state
// folder: its description ("<n>.source": the original's path and the
// report's title, UTF-8 lines) and the copy itself ("<n>.rpt"). The input
// is a two-byte length (little endian), that many bytes of description and
// the copy's bytes after them. Whatever they hold:
// - a description of a size the reader takes gives one copy, named by the
//   description's lines, with a title on one line;
// - the copy opens as a report or fails with a message for the user;
// - discarding it removes both files.
#include "fuzz_scratch.h"
#include "report_fuzz_setup.h"

#include "document/rpt_doc.h"
#include "recovery_copies.h"

#include "platform/file_names.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using fuzz::Check;
using fuzz::Scratch;
using fuzz::WriteScratchFile;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartReportProgram(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t length = std::min<std::size_t>(std::size_t(data[0]) | std::size_t(data[1]) << 8, size - 2);
    const QByteArray description(reinterpret_cast<const char*>(data + 2), qsizetype(length));

    QDir(Scratch().filePath(QStringLiteral("state"))).removeRecursively();
    QDir().mkpath(Scratch().filePath(QStringLiteral("state/recovery")));
    WriteScratchFile(QStringLiteral("state/recovery/1.rpt"), data + 2 + length, size - 2 - length);
    WriteScratchFile(QStringLiteral("state/recovery/1.source"), description);

    const RecoveryCopies recovery(Scratch().filePath(QStringLiteral("state")), QStringList{});
    const std::vector<RecoveryCopies::Copy> copies = recovery.List();
    Check(copies.size() <= 1);
    for (const RecoveryCopies::Copy& copy : copies) {
        const QList<QByteArray> lines = description.split('\n');
        Check(platform::EncodeFileName(copy.original) == lines.value(0));
        Check(!copy.title.contains(u'\n'));
        CDI_RptDoc doc(&fuzz::ReportEnvironment());
        if (!doc.OnOpenDocument(copy.report))
            Check(!doc.GetLastError().isEmpty());
        RecoveryCopies::Discard(copy);
        Check(!QFile::exists(copy.report) && !QFile::exists(copy.source));
    }
    return 0;
}
