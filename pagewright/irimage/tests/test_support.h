// Shared pieces of the image object's tests: an environment that records
// what the object asks of the program, fixture paths and small file edits.
#pragma once

#include "irimage/draw_3d_map.h"
#include "irimage/draw_ir.h"
#include "test_path.h"

#include "document/document_environment.h"
#include "document/draw_class.h"
#include "document/draw_view.h"
#include "document/page_dc.h"
#include "document/rpt_doc.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace irtest {

// A view that counts the times its whole window is to be drawn again.
struct CountingView : DrawView {
    int wholeRepaints = 0;
    void InvalidateAll() override { ++wholeRepaints; }
};

inline QString Fixture(const char* name) {
    return suite::test::qTestPath(IRIMAGE_TEST_FIXTURES "/") + QLatin1String(name);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A copy of a fixture under a new name in dir.
inline QString CopyFixture(const QTemporaryDir& dir, const char* fixture, const QString& name)
{
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    const QString path = dir.filePath(name);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(Fixture(fixture), path)) << fixture;
    return path;
}

class FakeCombo : public FileComboHost {
public:
    void ResetContent() override { items.clear(); }
    void AddString(const QString& text) override { items << text; }
    void SetCurSel(int index) override { selected = index; }
    int GetCurSel() const override { return selected; }
    void SetFileNameText(const QString& text) override { fileName = text; }
    void FocusFileName() override { ++focused; }

    QStringList items;
    int selected = -1;
    QString fileName;
    int focused = 0;
};

// The program as the image object sees it: ten palettes in the default data
// folder, and a record of what was asked.
class TestEnvironment : public DocumentEnvironment {
public:
    QString ProgramFolder() const override { return folder; }
    int PaletteCount() const override { return palettes; }
    void SelectPalette(int index) override { selectedPalettes.push_back(index); }
    void SetPicPath(const QString& path) override { picPaths << path; }
    QStringList DataFileNames() const override { return dataFiles; }
    FileComboHost* FileCombo() override { return withCombo ? &combo : nullptr; }
    int MessageBox(const QString&, int, int stringId) override
    {
        messages.push_back(stringId);
        return kAnswerNo;
    }
    // The palettes of the data folder (nruler1.bmp ...): 256 pixels of blue,
    // green, red each, as the program loads them.
    QByteArray PaletteTable() const override
    {
        QByteArray table;
        for (int i = 1; i <= palettes; ++i) {
            const QByteArray file = ReadAll(QDir(folder).filePath(QStringLiteral("nruler%1.bmp").arg(i)));
            for (int k = 0; k < 256; ++k) {
                const qsizetype at = 54 + 3 * k;
                table.append(at + 3 <= file.size() ? file.mid(at, 3) : QByteArray(3, '\0'));
                table.append('\0');
            }
        }
        return table;
    }

    QString folder = suite::test::qTestPath(IRIMAGE_TEST_DATA);
    int palettes = 10;
    std::vector<int> selectedPalettes;
    std::vector<int> messages; // string ids of the message boxes shown
    QStringList picPaths;
    QStringList dataFiles;
    bool withCombo = false;
    FakeCombo combo;
};

// Also keeps the texts of the messages.
class TextEnvironment : public TestEnvironment {
public:
    int MessageBox(const QString& text, int type, int stringId) override
    {
        texts << text;
        return TestEnvironment::MessageBox(text, type, stringId);
    }
    QStringList texts;
};

// The basic classes and the image object.
inline const DrawClassRegistry& Registry()
{
    static const DrawClassRegistry registry = [] {
        DrawClassRegistry r = DrawClassRegistry::MakeBasic();
        CDrawIR::Register(r);
        return r;
    }();
    return registry;
}

// An analysis of a kind and shape (emissivity 0.95 at 1 m).
inline IRAnalysisItem Shape(std::int32_t kind, IRShape shape)
{
    IRAnalysisItem item;
    item.kind = kind;
    item.shape = shape;
    item.emissivity = 0.95f;
    item.distance = 1.0f;
    return item;
}

// The image command that renders the picture again.
inline constexpr unsigned kRerenderCommand = 32864;

// One drawing of the object on a scratch page (an image object renders its
// picture when first drawn).
inline void DrawOnce(CDrawObj& obj) {
    QImage scratch(8, 8, QImage::Format_RGB32);
    QPainter painter(&scratch);
    PageDC dc(painter, PageMapping::ForZoom(1));
    obj.Draw(dc);
}

// A document with a view, and an image object on it.
struct ReportWithView {
    TestEnvironment env;
    CDI_RptDoc doc{&env, &Registry()};
    DrawView view;
    ReportWithView() { doc.SetView(&view); }
    ~ReportWithView() { doc.SetView(nullptr); }

    CDrawIR* AddImage(int number = 1)
    {
        auto ir = std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4000, -3000));
        ir->SetNumber(number);
        return static_cast<CDrawIR*>(doc.AddNoUndo(std::move(ir)));
    }

    // A report of `pages` pages, image p + 1 on page p, the 640 and the 320
    // pixels wide camera files in turn, each in palette p.
    std::vector<CDrawIR*> AddImagePages(int pages)
    {
        for (int p = 1; p < pages; ++p)
            doc.InsertPage(0, QStringLiteral("Page %1").arg(p + 1));
        std::vector<CDrawIR*> images;
        for (int p = 0; p < pages; ++p) {
            CDrawIR* ir = AddImage(p + 1);
            ir->page = std::uint32_t(p);
            EXPECT_TRUE(ir->LoadIRFile(Fixture(p % 2 == 0 ? "k8_640.vni" : "k4_320.vni")));
            ir->SetPalette(p);
            images.push_back(ir);
        }
        return images;
    }
};

// The basic classes, the image object and the 3D map.
inline const DrawClassRegistry& RegistryWithMaps()
{
    static const DrawClassRegistry registry = [] {
        DrawClassRegistry r = DrawClassRegistry::MakeBasic();
        CDrawIR::Register(r);
        CDraw3DMap::Register(r);
        return r;
    }();
    return registry;
}

} // namespace irtest
