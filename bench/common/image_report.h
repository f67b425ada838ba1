// Reports of infrared images for the report designer's benchmarks: one
// image a page, each filling most of its page, loaded from its camera file
// as the image command loads it, with the program's palettes.
#pragma once

#include "bench_fixture.h"
#include "child_measure.h"

#include "content/chart_objects.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace bench {

// Writes the report of images pages at path, page p showing the camera file
// cameraOf(p) (its bytes written to a scratch file in the report's folder,
// then removed), in a child process, so that the calling program stays
// small; dataFolder is the program folder with the palettes. True when the
// report was written.
inline bool WriteImageReport(const QString& path, int images, const QString& dataFolder,
                             const std::function<QByteArray(int page)>& cameraOf)
{
    const auto made = MeasureInChild([&](ChildFigures&) {
        EnsureApplication("image_report");
        static const DrawClassRegistry registry = BasicRegistryWith({&CDrawIR::Register, &RegisterChartObjects});
        PaletteEnvironment env(dataFolder);
        CDI_RptDoc doc(&env, &registry);
        for (int p = 1; p < images; ++p)
            doc.InsertPage(0, QStringLiteral("Page %1").arg(p + 1));
        const QString file = QFileInfo(path).dir().filePath(QStringLiteral("camera.vni"));
        for (int p = 0; p < images; ++p) {
            const QByteArray own = cameraOf(p);
            QFile out(file);
            if (own.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(own) != own.size())
                return false;
            out.close();
            auto image = std::make_unique<CDrawIR>(nullptr, DocRect(700, -700, 7100, -5500));
            image->page = std::uint32_t(p);
            auto* added = static_cast<CDrawIR*>(doc.AddNoUndo(std::move(image)));
            if (!added->LoadIRFile(file))
                return false;
        }
        QFile::remove(file);
        return doc.OnSaveDocument(path);
    });
    return made.has_value();
}

} // namespace bench
