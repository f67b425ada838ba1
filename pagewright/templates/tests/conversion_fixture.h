// The program started in private folders for template conversion, with
// every object class a template may hold, and a small template builder.
#pragma once

#include "test_support.h"

#include "app_environment.h"
#include "layout_file.h"
#include "main_frame.h"
#include "rpt_view.h"
#include "split_frame.h"

#include "content/draw_field.h"
#include "content/draw_text.h"
#include "content/chart_objects.h"
#include "content/table_objects.h"
#include "content/text_objects.h"
#include "document/draw_photo.h"
#include "document/draw_poly.h"
#include "document/draw_rect.h"
#include "document/draw_view.h"
#include "document/rpt_doc.h"
#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"
#include "platform/ini_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace convtest {

// Both Conversion and TemplateBuilder call this first, so every object kind a template may hold is
// in the standard registry.
inline void RegisterObjectClasses()
{
    CDrawIR::Register(DrawClassRegistry::Standard());
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    RegisterChartObjects(DrawClassRegistry::Standard());
    CDraw3DMap::Register(DrawClassRegistry::Standard());
}

// A page point in the device units of a view at its defaults: 96 dpi,
// 1008 units per inch, a 10-unit margin, y downwards.
inline int DeviceX(int x) { return int(std::lround((x + 10) * 96.0 / 1008.0)); }
// Worked: DeviceX(0) is lround(10 × 96 / 1008) = 1, and DeviceY(-100) is lround(110 × 96 / 1008) =
// 10.
inline int DeviceY(int y) { return int(std::lround((10 - y) * 96.0 / 1008.0)); }

struct Conversion {
    // Classes are registered before the program starts.
    Conversion()
    {
        RegisterObjectClasses();
        app = box.Start();
    }
    QString Path(const QString& name) const { return box.Path(name); }
    // The program starts again with "template|data" on its command line: a
    // data file of one line per infrared file, filling a copy of tpl.
    void RestartFilling(const QString& tpl, const QStringList& irFiles)
    {
        const QString data = Path(QStringLiteral("data.txt"));
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& path : irFiles)
            f.write(path.toUtf8() + "\r\n");
        f.close();
        // The running program is destroyed before a new one starts with the single argument
        // "tpl|data".
        app.reset();
        StartupOptions options = box.Options();
        options.arguments = {tpl + QLatin1Char('|') + data};
        app = box.Start(options);
        // A failed ASSERT here returns only from this function; callers need to check for fatal
        // failures.
        ASSERT_NE(app, nullptr);
    }
    QString ProgramFile(const QString& name) const { return box.ProgramFolder() + QLatin1Char('/') + name; }
    int WindowCount() const { return int(app->GetMainFrame()->GetMdiClient()->subWindowList().size()); }
    // Null when there is no active child window or its active view is not a CDI_RptView.
    CDI_RptView* ActiveView() const
    {
        CSplitFrame* child = app->GetMainFrame()->MDIGetActive();
        return child != nullptr ? qobject_cast<CDI_RptView*>(child->GetActiveView()) : nullptr;
    }

    // Declared before app, so app is destroyed first, while the sandbox still exists.
    StartupSandbox box;
    std::unique_ptr<CDI_RptApp> app;
};

// A template made headless, object by object.
class TemplateBuilder {
public:
    TemplateBuilder()
    {
        RegisterObjectClasses();
        // The view is declared after doc and so is destroyed first; the destructor detaches it
        // from doc beforehand.
        doc.SetView(&view);
    }
    ~TemplateBuilder() { doc.SetView(nullptr); }

    // The page is set before AddNoUndo, and the returned pointer is cast back to T.
    template <class T>
    T* Add(std::unique_ptr<T> object, int page = 0)
    {
        object->page = std::uint32_t(page);
        return static_cast<T*>(doc.AddNoUndo(std::move(object)));
    }
    CDrawText* Text(const DocRect& r, const QString& text, int align = 1, int page = 0)
    {
        auto* t = Add(std::make_unique<CDrawText>(&view, r), page);
        t->SetPlainText(&view, text, align, nullptr);
        return t;
    }
    // An empty file leaves the image without a file; a failed load is only an expectation, so the
    // image is still returned.
    CDrawIR* Image(const DocRect& r, int number, const QString& file = {}, int page = 0)
    {
        auto* image = Add(std::make_unique<CDrawIR>(&view, r), page);
        image->SetNumber(number);
        if (!file.isEmpty()) {
            EXPECT_TRUE(image->LoadIRFile(file)) << file.toStdString();
        }
        return image;
    }
    CDrawPhoto* Photo(const DocRect& r, int imageNumber, int page = 0)
    {
        auto* photo = Add(std::make_unique<CDrawPhoto>(&view, r), page);
        photo->SetLinkedIRNumber(imageNumber);
        return photo;
    }
    // Inserts at index 0 until count is reached. Worked: from one page, count 3 inserts "P2" and
    // then "P3", and the current page is set back to 0.
    void Pages(int count)
    {
        while (doc.GetPageCount() < count)
            doc.InsertPage(0, QStringLiteral("P%1").arg(doc.GetPageCount() + 1));
        doc.SetCurPage(0);
    }
    // Returns the path even when saving fails; the failure is recorded as an expectation.
    QString Save(const QString& path)
    {
        EXPECT_TRUE(doc.SaveToPath(path)) << doc.GetLastError().toStdString();
        return path;
    }

    CDI_RptDoc doc;
    DrawView view;
};

// Returns an empty array when the file cannot be opened.
inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace convtest
