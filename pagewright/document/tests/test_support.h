// Helpers shared by the report document tests.
#pragma once

#include "document/document_dialogs.h"
#include "document/document_environment.h"
#include "document/draw_poly.h"
#include "document/draw_rect.h"
#include "document/draw_view.h"
#include "document/rpt_doc.h"
#include "document/word_export.h"

#include "platform/compound_file.h"
#include "platform/storage.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace rpt_test {

// An environment that records what the document asks of the program.
class RecordingEnvironment : public DocumentEnvironment {
public:
    // One recorded MessageBox call. The undo tests read stringId to see which message the document
    // raised, such as doc_string::kUndoReset.
    struct Message {
        QString text;
        int type = 0;
        int stringId = 0;
    };

    // Each call is appended in order and the same answer is returned every time, so a test sets
    // answer beforehand to choose the reply the document sees. It starts as kAnswerOk.
    int MessageBox(const QString& text, int type, int stringId) override
    {
        messages.push_back({text, type, stringId});
        return answer;
    }
    QString ProgramFolder() const override { return programFolder; }
    std::optional<QSize> DefaultPrinterPageMm() const override { return printerMm; }
    void SetPageInches(float w, float h) override { pageInches = {w, h}; }
    // std::exchange hands back startFile and leaves it empty, so a second call in the same test
    // gets an empty string.
    QString TakeStartFile() override { return std::exchange(startFile, QString()); }
    TemplateChoice ChooseTemplate() override { return templateChoice; }
    QString GetSavePath() const override { return savePath; }
    void SetSavePath(const QString& folder) override { savePath = folder; }
    // proposed and filter go to prompted and promptedFilters, one entry per call, so the two lists
    // stay index for index. replace is ignored and promptAnswer comes back unchanged for every
    // prompt.
    QString PromptSaveFileName(const QString& proposed, bool replace, const QString& filter = {}) override
    {
        prompted.push_back(proposed);
        promptedFilters.push_back(filter);
        (void)replace;
        return promptAnswer;
    }
    // The initial colour is ignored. Leaving colorAnswer empty makes the document see no colour
    // chosen.
    std::optional<COLORREF> ChooseColor(COLORREF initial) override
    {
        (void)initial;
        return colorAnswer;
    }
    // Without a dialogHook the dialog is never run and counts as not accepted. A hook can fill in
    // the dialog's fields and return the result the document should see.
    bool RunDialog(QDialog& dialog) override { return dialogHook ? dialogHook(dialog) : false; }
    void SetPicPath(const QString& path) override { picPath = path; }
    QString PicPath() const override { return picPath; }
    void SetLockIndicator(bool locked) override { lockIndicator = locked; }
    // Only the latest call is kept; the -1 defaults below show that the document never filled the
    // page list.
    void FillPageTitles(int count, int current) override
    {
        pageListCount = count;
        pageListCurrent = current;
    }
    // An empty tempFolder falls back to the base environment's own folder.
    QString TemporaryFolder() const override { return tempFolder.isEmpty() ? DocumentEnvironment::TemporaryFolder() : tempFolder; }

    // Nothing is launched; the path is only recorded, so tests can check which files an export
    // tried to open.
    void OpenWithDefaultApplication(const QString& path) override { openedFiles.push_back(path); }

    std::vector<Message> messages;
    QStringList promptedFilters;
    QStringList openedFiles;
    int answer = kAnswerOk;
    QString programFolder;
    std::optional<QSize> printerMm;
    std::pair<float, float> pageInches{0, 0};
    QString startFile;
    TemplateChoice templateChoice;
    QString savePath;
    QStringList prompted;
    QString promptAnswer;
    std::optional<COLORREF> colorAnswer;
    std::function<bool(QDialog&)> dialogHook;
    QString picPath;
    bool lockIndicator = false;
    int pageListCount = -1;
    int pageListCurrent = -1;
    QString tempFolder;
};

// Dialogs registered for the life of a test; the ones before come back.
class ScopedDocumentDialogs {
public:
    // The member initializer takes the dialogs registered now before the new set replaces them.
    // The destructor moves them back, so nested scopes restore in reverse order of creation.
    explicit ScopedDocumentDialogs(DocumentDialogs dialogs) : m_before(GetDocumentDialogs())
    {
        SetDocumentDialogs(std::move(dialogs));
    }
    ~ScopedDocumentDialogs() { SetDocumentDialogs(std::move(m_before)); }
    // Copying is deleted so that exactly one object puts the saved dialogs back.
    ScopedDocumentDialogs(const ScopedDocumentDialogs&) = delete;
    ScopedDocumentDialogs& operator=(const ScopedDocumentDialogs&) = delete;

private:
    DocumentDialogs m_before;
};

// An exporter that records the calls it gets, one line each.
class RecordingExport : public CWordExport {
public:
    // Each call appends one line to calls, so a test can compare the whole export sequence as a
    // string list. Numbers go through QString::arg, so 2.5f is written as "2.5".
    void NewDocument(float w, float h) override { calls << QStringLiteral("new %1x%2").arg(w).arg(h); }
    void InsertPageBreak(int page) override { calls << QStringLiteral("break %1").arg(page); }
    void GoToPage(int page) override { calls << QStringLiteral("page %1").arg(page); }
    // The line gives the target rectangle, then the picture's pixel size, then the border flag.
    // The picture itself is kept in pictures so its pixels can be checked afterwards.
    void ExportImage(float l, float t, float w, float h, const QImage& picture, bool border) override
    {
        calls << QStringLiteral("image %1,%2 %3x%4 %5x%6 %7")
                     .arg(l).arg(t).arg(w).arg(h).arg(picture.width()).arg(picture.height()).arg(border);
        pictures.push_back(picture);
    }
    void ExportLine(QPointF b, QPointF e, float weight, COLORREF color) override
    {
        calls << QStringLiteral("line %1,%2 %3,%4 %5 %6").arg(b.x()).arg(b.y()).arg(e.x()).arg(e.y()).arg(weight).arg(color);
    }
    void ExportArrow(QPointF b, QPointF e, float weight, COLORREF color, const ArrowHeads& h) override
    {
        // The three begin-head fields are run together with no separator, and so are the three
        // end-head fields. For example, style 1, length 2 and width 3 come out as "123".
        calls << QStringLiteral("arrow %1,%2 %3,%4 %5 %6 %7%8%9 %10%11%12")
                     .arg(b.x()).arg(b.y()).arg(e.x()).arg(e.y()).arg(weight).arg(color)
                     .arg(h.beginStyle).arg(h.beginLength).arg(h.beginWidth)
                     .arg(h.endStyle).arg(h.endLength).arg(h.endWidth);
    }
    void ExportRectangle(float l, float t, float w, float h, float weight, COLORREF color) override
    {
        calls << QStringLiteral("rect %1,%2 %3x%4 %5 %6").arg(l).arg(t).arg(w).arg(h).arg(weight).arg(color);
    }
    QStringList calls;
    std::vector<QImage> pictures;
};

// A view that counts what it is asked to repaint.
class CountingView : public DrawView {
public:
    // Every request adds one, whether it is for one object or the whole view, so tests see only
    // how many repaints were asked for, not which.
    void InvalObj(CDrawObj* obj) override
    {
        (void)obj;
        ++invalidations;
    }
    void InvalidateAll() override { ++invalidations; }
    int invalidations = 0;
};

// Little-endian bytes built by hand, field by field.
class Bytes {
public:
    // u16 writes the low byte then the high byte, and u32 writes the low half then the high half.
    // So u32(0x01020304) appends 04 03 02 01.
    Bytes& u8(std::uint8_t v) { m_data.append(static_cast<char>(v)); return *this; }
    Bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // The value is cast to unsigned, keeping its two's-complement bits, so -1 is written as FF FF
    // FF FF.
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes& f32(float v)
    {
        // memcpy copies the float's bit pattern without converting it, so 1.0f is written as 00 00
        // 80 3F.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& raw(QByteArrayView b) { m_data.append(b); return *this; }
    Bytes& zeros(int n) { m_data.append(QByteArray(n, '\0')); return *this; }
    // A new-class tag: 0xFFFF, schema, name length, name.
    Bytes& newClass(const char* name, std::uint16_t schema = 0)
    {
        // The length is a byte count from strlen. For "CDrawRect" this writes FF FF, then the
        // schema, then 09 00, then the nine name bytes.
        const auto n = static_cast<std::uint16_t>(std::strlen(name));
        return u16(0xFFFF).u16(schema).u16(n).raw(QByteArrayView(name, n));
    }
    // A page record: the title and zeros to 41 bytes.
    Bytes& pageRecord(const char* title)
    {
        // The padding counts bytes, not characters, so a UTF-8 title pads less than its character
        // count suggests. "Results" is 7 bytes followed by 34 zeros.
        const auto n = static_cast<int>(std::strlen(title));
        return raw(QByteArrayView(title, n)).zeros(41 - n);
    }
    // The 56-byte base record of a draw object.
    Bytes& baseRecord(DocRect r, std::uint32_t page, COLORREF penColor = 0, std::uint16_t brushOn = 0,
                      std::int32_t penWidth = 1)
    {
        // The rectangle takes 16 bytes. The pen part is 18 bytes, with penWidth written twice. The
        // brush part, led by brushOn, is 14 bytes, and page plus a trailing zero is 8, giving 56
        // bytes.
        i32(r.left).i32(r.top).i32(r.right).i32(r.bottom);
        u16(1).u32(PS_INSIDEFRAME).i32(penWidth).i32(penWidth).u32(penColor);
        u16(brushOn).u32(BS_SOLID).u32(0xC0C0C0).i32(0);
        return u32(page).u32(0);
    }
    const QByteArray& data() const { return m_data; }
    int size() const { return static_cast<int>(m_data.size()); }

private:
    QByteArray m_data;
};

// The Contents header of a report (the fields before the object list).
inline Bytes ContentsHeader(std::uint32_t pages, float version, int width = 8330, int height = 11790,
                            std::uint32_t locked = 0, bool withShowNumbers = true, std::uint32_t show = 1)
{
    Bytes b;
    // The header is six 32-bit fields, 24 bytes in all: page count, the version's float bits, a
    // fixed value, width, height and the lock flag. withShowNumbers adds a seventh field for 28
    // bytes.
    b.u32(pages).f32(version).u32(0xFFFFFF).i32(width).i32(height).u32(locked);
    if (withShowNumbers)
        b.u32(show);
    return b;
}

// A compound file holding the given Contents (and no summary).
inline bool WriteReportFile(const QString& path, const QByteArray& contents)
{
    platform::MemoryStorage root;
    // && skips the save when the stream cannot be written, and false from either step is returned.
    return root.writeStream(QStringLiteral("Contents"), contents) && platform::saveCompoundFile(root, path);
}

// Adds a shape with the constructor the tools use.
inline CDrawRect* AddShape(CDI_RptDoc& doc, DrawView* view, int shape, DocRect r, bool undo = false)
{
    // The object gets the current page, so it lands on the page being shown. With undo it goes
    // through Add, which records a step and selects the object in the undo tests; otherwise it
    // goes through AddNoUndo. The returned pointer is cast back to CDrawRect on the assumption
    // that the document hands back the object it was given.
    auto obj = std::make_unique<CDrawRect>(view, r);
    obj->shape = shape;
    obj->page = static_cast<std::uint32_t>(doc.GetCurPage());
    CDrawObj* added = undo ? doc.Add(std::move(obj)) : doc.AddNoUndo(std::move(obj));
    return static_cast<CDrawRect*>(added);
}

// The two-page report of the file tests: on page 0 a rectangle, a round
// rectangle, an ellipse, a line, an arrow and a polygon; on page 1 a
// rectangle. Page titles "封面" and "Results".
inline void BuildSampleReport(CDI_RptDoc& doc, DrawView* view = nullptr)
{
    // Placement 0 adds "Results", which the description above puts on page 1. Page 0 is then made
    // current and retitled.
    doc.InsertPage(0, QStringLiteral("Results"));
    doc.SetCurPage(0);
    doc.SetPageTitle(0, QString::fromUtf8("封面"));
    CDrawRect* rect = AddShape(doc, view, CDrawRect::rectangle, DocRect(1000, -1000, 4000, -3000));
    rect->brushOn = 1;
    rect->brush.color = RGB(255, 255, 0);
    CDrawRect* round = AddShape(doc, view, CDrawRect::roundRectangle, DocRect(4500, -1000, 7500, -3000));
    round->roundness = QPoint(600, 400);
    round->pen.color = RGB(0, 0, 255);
    round->pen.widthX = round->pen.widthY = 3;
    CDrawRect* ellipse = AddShape(doc, view, CDrawRect::ellipse, DocRect(1000, -3500, 4000, -5500));
    ellipse->brushOn = 1;
    ellipse->brush.color = RGB(0, 200, 0);
    CDrawRect* line = AddShape(doc, view, CDrawRect::line, DocRect(4500, -3500, 7500, -5500));
    line->pen.color = RGB(255, 0, 0);
    line->pen.widthX = line->pen.widthY = 2;
    CDrawRect* arrow = AddShape(doc, view, CDrawRect::arrow, DocRect(1000, -6500, 4000, -6500));
    arrow->arrowStyle = 1;
    // The polygon starts as a zero-size rectangle at its first corner. AddPoint is given a null
    // view, so the three corners go in without the view taking part.
    auto poly = std::make_unique<CDrawPoly>(view, DocRect(4500, -6000, 4500, -6000));
    for (QPoint p : {QPoint(4500, -6000), QPoint(7500, -6000), QPoint(6000, -8500)})
        poly->AddPoint(p, nullptr);
    poly->pen.widthX = poly->pen.widthY = 30;
    poly->brushOn = 1;
    poly->brush.color = RGB(255, 0, 255);
    doc.AddNoUndo(std::move(poly));
    // The last rectangle lands on page 1 because AddShape takes the current page. Returning to
    // page 0 leaves the first page current for the caller.
    doc.SetCurPage(1);
    AddShape(doc, view, CDrawRect::rectangle, DocRect(500, -500, 2000, -2000));
    doc.SetCurPage(0);
}

// A file's bytes (none when it cannot be read).
// A picture file of the given size: a red left half and a blue right half.
inline QString WritePicture(const QString& path, int w, int h, const char* format)
{
    // The blue fill starts at w / 2, so for an odd width the blue half is one column wider. With w
    // = 5, columns 0 and 1 are red and columns 2 to 4 are blue. p.end() finishes painting before
    // the save.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    p.end();
    // A failed save is reported without stopping the test, and the path is returned either way.
    EXPECT_TRUE(image.save(path, format));
    return path;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads one stream of a compound file.
inline QByteArray ReadStream(const QString& path, const QString& name)
{
    // When the file does not open as a compound file, out comes back empty. The result of
    // readStream is not checked, and 1u << 30 bytes caps the read.
    QByteArray out;
    std::unique_ptr<platform::Storage> root = platform::openCompoundFile(path);
    if (root != nullptr)
        root->readStream(name, out, 1u << 30);
    return out;
}

} // namespace rpt_test
