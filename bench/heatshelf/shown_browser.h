// The browser as the benchmarks start it: with its image view, its program
// and settings folders in a folder of the benchmark's own, its window shown
// at a fixed size.
#pragma once

#include "heatshelf_app.h"
#include "heatshelf_view.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

// Null when the browser did not start.
inline std::unique_ptr<heatshelf::CHeatshelfApp> StartShownBrowser(const QTemporaryDir& dir)
{
    heatshelf::StartupOptions options;
    options.programFolder = dir.filePath(QStringLiteral("program"));
    options.configFolder = dir.filePath(QStringLiteral("config"));
    options.makeView = heatshelf::CHeatshelfView::Factory();
    auto shelf = std::make_unique<heatshelf::CHeatshelfApp>(options);
    if (!shelf->InitInstance())
        return nullptr;
    shelf->MainFrame()->resize(1280, 900);
    shelf->MainFrame()->show();
    return shelf;
}

} // namespace bench
