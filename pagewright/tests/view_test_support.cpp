/*
 * Supports the report view tests. It starts the program in a sandbox and shows its main frame,
 * turns page points into client pixels for scripted clicks and drags, and types text as key events
 * sent to whichever widget has the focus. Scoped objects swap the standard draw class registry or
 * a tool's object factory, and their destructors put back the saved one so no test sees another's
 * registrations. WriteShapesReport builds a multi-page report of shapes without undo steps and
 * saves it. ToolEnvironment points a spawned tool at the fixture's program and settings folders.
 */
#include "run_to_end.h"
#include "view_test_support.h"

#include "split_frame.h"

#include <gtest/gtest.h>

#include "content/draw_table.h"
#include "content/table_objects.h"
#include "content/text_objects.h"
#include "document/draw_poly.h"
#include "document/draw_tool.h"
#include "irimage/draw_ir.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

// The fake is registered under the real image's name "CDrawIR" with CDrawRect as its base, so a
// report saved with fakes reads back through that name. FakeIRRegistration drops the real class of
// that name, so a lookup finds only one.
const DrawClass FakeIRImage::kClass{{"CDrawIR", 0, &platform::createArchiveObject<FakeIRImage>},
                                    &CDrawRect::kClass,
                                    &CreateDrawObjForUndo<FakeIRImage>};

// The writer and the reader must keep the same order: the rectangle's fields first, then the
// number as a 32-bit integer.
void FakeIRImage::Serialize(platform::ArchiveWriter& ar) const
{
    CDrawRect::Serialize(ar);
    ar.writeI32(number);
}

void FakeIRImage::Serialize(platform::ArchiveReader& ar)
{
    CDrawRect::Serialize(ar);
    number = ar.readI32();
}

// m_saved is taken in the initializer list, before the replacement, so the destructor puts back
// exactly what was there.
ToolFactoryOverride::ToolFactoryOverride(int kind, ToolObjectFactory factory)
    : m_kind(kind), m_saved(GetToolObjectFactory(kind))
{
    SetToolObjectFactory(kind, std::move(factory));
}

ToolFactoryOverride::~ToolFactoryOverride() { SetToolObjectFactory(m_kind, std::move(m_saved)); }

ImageClassRegistration::ImageClassRegistration() : m_saved(DrawClassRegistry::Standard())
{
    CDrawIR::Register(DrawClassRegistry::Standard());
}

ImageClassRegistration::~ImageClassRegistration()
{
    // The image tool's factory is emptied before the registry comes back, so the tool makes no
    // object of the class about to be dropped.
    SetToolObjectFactory(kShapeIRImage, {});
    DrawClassRegistry::Standard() = m_saved;
}

// m_tool is declared after m_saved, so the registry is copied before the factory is replaced.
// Members are destroyed in reverse, so the factory is restored after the destructor body restores
// the registry.
FakeIRRegistration::FakeIRRegistration()
    : m_saved(DrawClassRegistry::Standard()),
      m_tool(kShapeIRImage, [](DrawView& view, const DocRect& rect) -> std::unique_ptr<CDrawObj> {
          return std::make_unique<FakeIRImage>(&view, rect);
      })
{
    DrawClassRegistry fake;
    // Builds a fresh registry: every saved class except the real image, then the fake.
    for (const DrawClass* cls : m_saved.Classes()) {
        if (cls->Name() != "CDrawIR")
            fake.Add(*cls);
    }
    fake.Add(FakeIRImage::kClass);
    DrawClassRegistry::Standard() = fake;
}

FakeIRRegistration::~FakeIRRegistration() { DrawClassRegistry::Standard() = m_saved; }

ViewFixture::ViewFixture()
{
    app = box.Start();
    // When the sandbox fails to start, app stays null and the view is never set up; tests check
    // app first.
    if (app == nullptr)
        return;
    CMainFrame* frame = app->GetMainFrame();
    frame->resize(1200, 900);
    frame->show();
    QApplication::processEvents();
    // Tool state is global, so it is reset to the select tool; a click then selects instead of
    // drawing.
    DrawTools().currentKind = kShapeSelect;
    DrawTools().toolMode = kModeNone;
}

ViewFixture::~ViewFixture()
{
    DrawTools().currentKind = kShapeSelect;
    DrawTools().toolMode = kModeNone;
    if (app != nullptr && app->GetMainFrame() != nullptr) {
        // Nothing is saved on the way out.
        for (QMdiSubWindow* w : app->GetMainFrame()->GetMdiClient()->subWindowList()) {
            auto* frame = qobject_cast<CSplitFrame*>(w);
            // A subwindow that is not a split frame, or whose active view is not a report view, is
            // skipped.
            if (auto* view = frame != nullptr ? qobject_cast<CDI_RptView*>(frame->GetActiveView()) : nullptr)
                view->GetDocument()->SetModifiedFlag(false);
        }
        app->GetMainFrame()->GetMdiClient()->closeAllSubWindows();
        QApplication::processEvents();
    }
}

CDI_RptView* ViewFixture::View() const
{
    // Gives null when no child frame is active; Doc() dereferences it without a check.
    CSplitFrame* child = app->GetMainFrame()->MDIGetActive();
    return child != nullptr ? qobject_cast<CDI_RptView*>(child->GetActiveView()) : nullptr;
}

CDI_RptView* ViewFixture::Open(const QString& path)
{
    if (!app->OpenReport(path))
        return nullptr;
    QApplication::processEvents();
    return View();
}

QPoint ViewFixture::Client(QPoint doc) const
{
    const CDI_RptView* view = View();
    // Only x gets the view's offset before conversion. With m_xOffset 200, page point (600, -3000)
    // converts as (800, -3000).
    return view->DocToClient(QPoint(doc.x() + view->m_xOffset, doc.y()));
}

void ViewFixture::Click(QPoint doc, Qt::KeyboardModifiers keys)
{
    const QPoint p = Client(doc);
    QTest::mouseMove(View(), p);
    QTest::mouseClick(View(), Qt::LeftButton, keys, p);
}

void ViewFixture::Drag(QPoint fromDoc, QPoint toDoc, int steps)
{
    const QPoint a = Client(fromDoc);
    const QPoint b = Client(toDoc);
    // Both ends are converted and their pixel difference is passed on, so the move is measured
    // from the pressed point.
    DragPixels(fromDoc, b - a, steps);
}

void ViewFixture::DragPixels(QPoint fromDoc, QPoint byPixels, int steps)
{
    CDI_RptView* view = View();
    const QPoint a = Client(fromDoc);
    QTest::mouseMove(view, a);
    QTest::mousePress(view, Qt::LeftButton, {}, a);
    // Step i moves to a + byPixels * i / steps. With byPixels (40, 20) and 4 steps the moves are
    // (10, 5), (20, 10), (30, 15) and (40, 20), so the last move lands on the release point.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(view, a + byPixels * i / steps);
    QTest::mouseRelease(view, Qt::LeftButton, {}, a + byPixels);
}

void ViewFixture::Command(int id)
{
    app->GetMainFrame()->ExecuteCommand(id);
    QApplication::processEvents();
}

CDrawRect* ViewFixture::AddRect(DocRect r, int page)
{
    CDI_RptDoc* doc = Doc();
    auto obj = std::make_unique<CDrawRect>(View(), r);
    // A negative page means the document's current page. AddNoUndo leaves the undo count
    // unchanged.
    obj->page = static_cast<std::uint32_t>(page < 0 ? doc->GetCurPage() : page);
    return static_cast<CDrawRect*>(doc->AddNoUndo(std::move(obj)));
}

bool WriteShapesReport(const QString& path, int pages)
{
    CDI_RptDoc doc;
    // The loop runs pages - 1 times, so a count of 1 or less adds no page.
    for (int i = 1; i < pages; ++i)
        doc.InsertPage(0, QStringLiteral("Page%1").arg(i + 1));
    for (int page = 0; page < pages; ++page) {
        // Each page's rectangle is shifted 100 to the right of the one before: page index 2 starts
        // at 1200.
        auto rect = std::make_unique<CDrawRect>(nullptr, DocRect(1000 + 100 * page, -1000, 4000, -3000));
        rect->page = static_cast<std::uint32_t>(page);
        rect->brushOn = 1;
        rect->brush.color = RGB(255, 255, 0);
        doc.AddNoUndo(std::move(rect));
        auto line = std::make_unique<CDrawRect>(nullptr, DocRect(1000, -4000, 7000, -6000));
        line->shape = CDrawRect::arrow;
        line->page = static_cast<std::uint32_t>(page);
        line->pen.color = RGB(255, 0, 0);
        line->pen.widthX = line->pen.widthY = 3;
        doc.AddNoUndo(std::move(line));
    }
    // The first page also has the other shapes.
    const auto add = [&doc](int shape, DocRect r, COLORREF fill) {
        auto obj = std::make_unique<CDrawRect>(nullptr, r);
        obj->shape = shape;
        obj->page = 0;
        // 0xFFFFFFFF as the fill means no brush; any other colour turns the brush on.
        obj->brushOn = fill != 0xFFFFFFFF ? 1 : 0;
        obj->brush.color = fill;
        obj->roundness = QPoint(600, 400);
        doc.AddNoUndo(std::move(obj));
    };
    add(CDrawRect::roundRectangle, DocRect(4500, -1000, 7500, -3000), 0xFFFFFFFF);
    add(CDrawRect::ellipse, DocRect(1000, -6500, 4000, -8500), RGB(0, 200, 0));
    auto poly = std::make_unique<CDrawPoly>(nullptr, DocRect());
    for (QPoint p : {QPoint(4500, -6500), QPoint(7500, -6500), QPoint(6000, -9000)})
        poly->AddPoint(p, nullptr);
    poly->page = 0;
    poly->pen.widthX = poly->pen.widthY = 30;
    poly->brushOn = 1;
    poly->brush.color = RGB(255, 0, 255);
    doc.AddNoUndo(std::move(poly));
    doc.SetCurPage(0);
    return doc.SaveToPath(path);
}

suite::test::RunOptions ToolEnvironment(const ViewFixture& f, const QString& dir)
{
    suite::test::RunOptions options;
    options.setEnvironment.insert(QStringLiteral("KESTRELWORKS_PROGRAM_DIR"), f.box.ProgramFolder());
    options.setEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), f.box.ConfigFolder());
    const QString runtime = QDir(dir).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Limits the runtime folder to its owner, since Qt warns about an XDG_RUNTIME_DIR with wider
    // permissions.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    options.setEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return options;
}

CDrawTable* EditTableCell(ViewFixture& f, DocRect r, QPoint cell)
{
    // The classes are registered before the table is made, so its text cells can be created.
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
    f.View()->activateWindow();
    f.View()->setFocus();
    auto* table = static_cast<CDrawTable*>(f.Doc()->Add(std::make_unique<CDrawTable>(f.View(), r, 2, 2)));
    table->RecalcLayout();
    QApplication::processEvents();
    f.Click(cell); // selects the table
    f.Click(cell); // the cell: edit in place
    return table;
}

void TypeIntoFocus(const QString& text)
{
    for (const QChar ch : text) {
        // The focus is read again for each character, so when the first key opens an editor, the
        // next characters go to it. A null focus fails the assert and ends the function.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing takes the keys";
        // Key_unknown with text: only the text carries the character, as it does when an input
        // method commits.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
    QApplication::processEvents();
}
