// The image object's settings take whatever kind of camera file it shows: a
// still image, a sequence of any layout, a JPEG file carrying a still image
// or a sequence. A setting takes when the picture shows it, when the
// property sheet opens with it and its OK keeps it, and when the report is
// saved and read again. A JPEG file holding a fixed-frame sequence goes into
// a report and reads the file's own temperatures, saved and reopened too.
#include "irimage/scale_range_dlg.h"
#include "irimage/temperature_text.h"
#include "sheet_test_support.h"

#include "skin/commit_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <thermcore.h>

#include <cmath>
#include <cstring>
#include <set>

using namespace irtest;

namespace {

constexpr unsigned kRangeCommand = 32847;
constexpr int kChosenPalette = 5;

// The program's view as far as the range dialog reaches it: each change the
// dialog sends goes to the image at once.
struct RangeView : CountingView {
    CDrawIR* ir = nullptr;
    void OnScaleRangeChanged(int upperTenths, int lowerTenths) override
    {
        ir->SetDisplayRange(float(upperTenths * 0.1), float(lowerTenths * 0.1));
        ir->DoCommand(kRerenderCommand, QString(), 0);
    }
};

// Answers the range dialog by typing both ends, and the property sheet as
// the test asks.
class KindsEnvironment : public SheetEnvironment {
public:
    bool RunDialog(QDialog& dialog) override
    {
        if (auto* range = dynamic_cast<CScaleRangeDlg*>(&dialog)) {
            range->show();
            Type(range->GetDlgItemAs<CCommitEdit>(CScaleRangeDlg::kUpperEdit), upper);
            Type(range->GetDlgItemAs<CCommitEdit>(CScaleRangeDlg::kLowerEdit), lower);
            range->hide();
            return true;
        }
        return SheetEnvironment::RunDialog(dialog);
    }
    float upper = 0, lower = 0;

private:
    static void Type(CCommitEdit* edit, float value)
    {
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::number(double(value), 'f', 1));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
};

struct KindsReport {
    KindsEnvironment env;
    CDI_RptDoc doc{&env, &Registry()};
    RangeView view;
    CDrawIR* ir = nullptr;

    explicit KindsReport(bool withImage = true)
    {
        doc.SetView(&view);
        if (!withImage)
            return;
        auto made = std::make_unique<CDrawIR>(&view, DocRect(100, -100, 4000, -3000));
        made->SetNumber(1);
        ir = static_cast<CDrawIR*>(doc.AddNoUndo(std::move(made)));
        view.ir = ir;
        view.Select(ir);
    }
    ~KindsReport()
    {
        env.SetTempUnit(kUnitCelsius);
        doc.SetView(nullptr);
    }
};

// The colours of palette i as the holder renders it (blue, green, red), from
// the coldest entry to the hottest.
std::vector<std::uint32_t> PaletteColours(const DocumentEnvironment& env, int i)
{
    const QByteArray file = ReadAll(env.FindProgramFile(QStringLiteral("NRULER%1.bmp").arg(i + 1)));
    std::vector<std::uint32_t> colours;
    for (qsizetype at = 54; at + 3 <= file.size() && colours.size() < 256; at += 3) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(file.constData() + at);
        colours.push_back(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
    }
    return colours;
}

// The pixels of a packed 24-bit DIB (blue, green, red), from the top row
// down (the DIB keeps its rows bottom-up).
std::vector<std::uint32_t> DibPixels(const QByteArray& dib)
{
    std::vector<std::uint32_t> out;
    if (dib.size() < 40)
        return out;
    std::int32_t w = 0, h = 0;
    std::memcpy(&w, dib.constData() + 4, 4);
    std::memcpy(&h, dib.constData() + 8, 4);
    const qsizetype stride = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
    if (w <= 0 || h <= 0 || 40 + stride * h > dib.size())
        return out;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(dib.constData() + 40 + stride * y + 3 * x);
            out.push_back(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
    }
    return out;
}

// A COLORREF (red in the low byte) as a DIB pixel.
std::uint32_t AsPixel(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// What the user set, and how the object must show it.
struct Settings {
    float upper = 0, lower = 0; // Celsius
    COLORREF isoColour = 0;
    float isoCentre = 0, isoWidth = 0;
    QString unitText;
};

// Every setting as the object holds it and shows it.
void ExpectSettings(KindsReport& r, CDrawIR& ir, const Settings& s)
{
    EXPECT_EQ(ir.Image().PaletteIndex(), kChosenPalette);
    EXPECT_EQ(ir.m_bInverted, 1u);
    EXPECT_EQ(ir.Image().Invert(), 1);
    EXPECT_NEAR(ir.DisplayHigh(), s.upper, 0.051);
    EXPECT_NEAR(ir.DisplayLow(), s.lower, 0.051);
    EXPECT_NEAR(ir.Image().SetRangeHigh(), s.upper, 0.051);
    EXPECT_NEAR(ir.Image().SetRangeLow(), s.lower, 0.051);
    EXPECT_EQ(ir.m_isotherms[0].enabled, 1u);
    EXPECT_NEAR(ir.m_isotherms[0].centre, s.isoCentre, 1e-3);
    EXPECT_NEAR(ir.m_isotherms[0].width, s.isoWidth, 1e-3);
    EXPECT_EQ(r.env.TempUnit(), kUnitFahrenheit);

    // The picture: the chosen palette, the isotherm's colour on the pixels of
    // its band, nothing else.
    const std::vector<std::uint32_t> ruler = PaletteColours(r.env, kChosenPalette);
    ASSERT_EQ(ruler.size(), 256u);
    const std::set<std::uint32_t> palette(ruler.begin(), ruler.end());
    const std::vector<std::uint32_t> pixels = DibPixels(ir.Dib());
    const int width = ir.ImageWidth();
    ASSERT_EQ(pixels.size(), std::size_t(width) * std::size_t(ir.ImageHeight()));
    std::size_t banded = 0, foreign = 0;
    for (std::uint32_t p : pixels) {
        if (p == AsPixel(s.isoColour))
            ++banded;
        else if (palette.count(p) == 0)
            ++foreign;
    }
    EXPECT_EQ(foreign, 0u) << "pixels not of the chosen palette";
    EXPECT_GT(banded, 0u) << "no pixel shows the isotherm";
    // Inverted: the hottest pixel (above the upper end) takes the coldest
    // colour of the palette.
    QPoint hottest;
    float hot = -1e9f;
    for (int y = 1; y < ir.ImageHeight() - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const float t = ir.PointTemperature(x, y).value_or(0.0f);
            if (t > hot)
                hot = t, hottest = {x, y};
        }
    }
    ASSERT_GT(hot, s.upper);
    EXPECT_EQ(pixels[std::size_t(hottest.y() * width + hottest.x())], ruler.front()) << "hottest pixel";

    // The analysis reads the file's temperatures in the display unit.
    ASSERT_EQ(ir.Analyses().GetSize(), 1u);
    const IRAnalysisItem& area = ir.Analyses()[0];
    float high = -1e9f, low = 1e9f;
    for (int y = area.shape.top; y < area.shape.bottom; ++y) {
        for (int x = area.shape.left; x < area.shape.right; ++x) {
            const std::optional<float> t = ir.PointTemperature(x, y);
            ASSERT_TRUE(t.has_value());
            high = std::max(high, *t);
            low = std::min(low, *t);
        }
    }
    EXPECT_NEAR(area.maximum, high * 1.8f + 32.0f, 0.05);
    EXPECT_NEAR(area.minimum, low * 1.8f + 32.0f, 0.05);
}

// The palette page as the sheet opens: the palette and inversion shown.
void ExpectSheetShows(KindsReport& r, CDrawIR& ir)
{
    r.view.Select(&ir);
    int shownPalette = -1;
    bool shownInverted = false;
    r.env.answer = [&](PropertySheet& sheet) {
        EXPECT_TRUE(sheet.SetActivePage(kPalettePage));
        PropertyPage* page = sheet.GetPage(kPalettePage);
        shownPalette = page->GetDlgItemAs<QComboBox>(CIRPalettePage::kPaletteCombo)->currentIndex();
        shownInverted = page->GetDlgItemAs<QCheckBox>(CIRPalettePage::kInvert)->isChecked();
        return PressOk(sheet);
    };
    ir.OnEditProperties();
    EXPECT_EQ(shownPalette, kChosenPalette);
    EXPECT_TRUE(shownInverted);
}

} // namespace

TEST(ImageOfEveryFileKind, EverySettingTakesAndStays)
{
    const char* const kinds[] = {"k4.vni",        "seq_l0.vnv",  "seq_l1.vnv",     "seq_l2.vnv",    "seq_l3.vnv",
                                 "jpg_still.jpg", "jpg_seq.jpg", "jpg_seq_l0.jpg", "jpg_seq_l2.jpg"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        KindsReport r;
        ASSERT_TRUE(r.ir->LoadIRFile(Fixture(kind)));
        CDrawIR& ir = *r.ir;
        Settings s;

        // Palette and inversion, through the sheet.
        r.env.answer = [&](PropertySheet& sheet) {
            EXPECT_TRUE(sheet.SetActivePage(kPalettePage));
            PropertyPage* page = sheet.GetPage(kPalettePage);
            page->GetDlgItemAs<QComboBox>(CIRPalettePage::kPaletteCombo)->setCurrentIndex(kChosenPalette);
            page->GetDlgItemAs<QCheckBox>(CIRPalettePage::kInvert)->click();
            return PressOk(sheet);
        };
        ir.OnEditProperties();
        EXPECT_EQ(ir.Image().PaletteIndex(), kChosenPalette) << "palette after OK";

        // Level and span, through the range dialog: a band in the middle of
        // the image's own range.
        const float span = ir.DisplayHigh() - ir.DisplayLow();
        s.upper = std::round((ir.DisplayLow() + span * 0.8f) * 10.0f) / 10.0f;
        s.lower = std::round((ir.DisplayLow() + span * 0.2f) * 10.0f) / 10.0f;
        r.env.upper = s.upper;
        r.env.lower = s.lower;
        ir.DoCommand(kRangeCommand, QString(), 0);
        EXPECT_NEAR(ir.DisplayHigh(), s.upper, 0.051) << "range after the dialog";

        // An isotherm drawn on the colour bar, half way up.
        const DocRect bar = ir.ColorBarRect();
        const int mid = bar.top + bar.Height() / 2;
        ir.SetIsothermAtPoint(bar.left + 10, mid - bar.Height() / 8, bar.left + 10, mid + bar.Height() / 8);
        ASSERT_EQ(ir.m_isotherms[0].enabled, 1u);
        s.isoColour = ir.m_isotherms[0].color;
        s.isoCentre = ir.m_isotherms[0].centre;
        s.isoWidth = ir.m_isotherms[0].width;

        // An area analysis over most of the picture, then the unit.
        IRAnalysisItem area =
            MakeAnalysis(kAnalysisRect, 1, {1, 1, ir.ImageWidth() - 2, ir.ImageHeight() - 2}, QStringLiteral("区域01"));
        area.emissivity = ir.m_fEmissivity;
        area.distance = ir.m_fDistance;
        area.background = ir.m_fBackground;
        ir.AddAnalysis(area);
        ir.RecomputeAll();
        r.env.SetTempUnit(kUnitFahrenheit);

        {
            SCOPED_TRACE("as set");
            ExpectSettings(r, ir, s);
        }
        {
            SCOPED_TRACE("after the sheet's OK without a change");
            ExpectSheetShows(r, ir);
            ExpectSettings(r, ir, s);
        }
        {
            SCOPED_TRACE("after stepping to the file again");
            ASSERT_TRUE(ir.LoadFileAtIndex(0));
            ExpectSettings(r, ir, s);
        }
        {
            SCOPED_TRACE("saved and read again");
            const QByteArray contents = r.doc.StoreContents();
            KindsReport again(false);
            ASSERT_TRUE(again.doc.LoadContents(contents));
            ASSERT_EQ(again.doc.GetObjects().size(), 1u);
            auto* reopened = dynamic_cast<CDrawIR*>(again.doc.GetObjects().front());
            ASSERT_NE(reopened, nullptr);
            again.view.ir = reopened;
            ExpectSettings(again, *reopened, s);
            ExpectSheetShows(again, *reopened);
            ExpectSettings(again, *reopened, s);
        }
    }
}

namespace {

// The temperatures Thermcore reads from a camera file itself, row after row,
// with the ambient temperature as the air's, as the image object measures.
std::vector<float> FileTemperatures(const QString& path, QSize* size)
{
    int first = 0, last = 0;
    IfrHandle h = IFR_LoadFile(nullptr, QFile::encodeName(path).constData(), CIrImage::FileKindOfPath(path), &first,
                               &last);
    if (h == nullptr)
        return {};
    std::vector<float> out;
    int w = 0, ht = 0;
    float ambient = 0, humidity = 0;
    if (IFR_Next(h) == 0 && IFR_GetImageWidthHeight(h, &w, &ht) == 0 && IFR_GetAmbHum(h, &ambient, &humidity) == 0) {
        IFR_SetAtmoTemp(h, ambient);
        for (int y = 0; y < ht; ++y) {
            for (int x = 0; x < w; ++x)
                out.push_back(IFR_GetPointTemp(h, x, y));
        }
        *size = QSize(w, ht);
    }
    IFR_CloseFile(h);
    IFR_Free(h);
    return out;
}

// Every pixel but the side columns, which rendering the picture repairs.
void ExpectTemperatures(const CDrawIR& ir, const std::vector<float>& expected, QSize size)
{
    ASSERT_TRUE(ir.HasImage());
    ASSERT_EQ(QSize(ir.ImageWidth(), ir.ImageHeight()), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 1; x + 1 < size.width(); ++x) {
            const std::optional<float> t = ir.PointTemperature(x, y);
            ASSERT_TRUE(t.has_value());
            ASSERT_NEAR(*t, expected[std::size_t(y * size.width() + x)], 1e-3) << x << ", " << y;
        }
    }
}

} // namespace

// A JPEG file holding a sequence of fixed frames goes into a report with its
// first frame, is saved with it and opens again reading the file's own
// temperatures.
TEST(ImageOfEveryFileKind, AJpegFileOfAFixedFrameSequenceIsSavedAndReopened)
{
    const QString path = Fixture("jpg_seq_l0.jpg");
    QSize size;
    const std::vector<float> file = FileTemperatures(path, &size);
    ASSERT_FALSE(file.empty());

    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("container.rpt"));
    {
        KindsReport r;
        ASSERT_TRUE(r.ir->LoadIRFile(path));
        ExpectTemperatures(*r.ir, file, size);
        ASSERT_TRUE(r.doc.OnSaveDocument(report));
    }
    KindsReport reopened(false);
    ASSERT_TRUE(reopened.doc.OnOpenDocument(report)) << reopened.doc.GetLastError().toStdString();
    ASSERT_EQ(reopened.doc.GetObjects().size(), 1u);
    const auto* ir = dynamic_cast<const CDrawIR*>(reopened.doc.GetObjects().front());
    ASSERT_NE(ir, nullptr);
    ExpectTemperatures(*ir, file, size);
}
