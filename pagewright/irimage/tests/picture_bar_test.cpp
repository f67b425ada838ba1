// The image object's picture read against its own colour bar, as a
// thermographer reads it: each pixel shows the bar's colour at the height of
// the temperature its point read-out gives (within one palette entry), and
// an isotherm band dragged out on the bar covers exactly the pixels that
// read inside it. For every camera-model family, sequences of every layout
// and JPEG files; at the file's own range, with level and span set, and
// inverted; before and after the report is saved and read again.
#include "test_path.h"
#include "test_support.h"

#include "document/page_dc.h"

#include "platform/dib.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace irtest;

namespace {

QRgb PaletteEntry(const QByteArray& table, int palette, int k)
{
    const auto* e = reinterpret_cast<const std::uint8_t*>(table.constData()) + (std::size_t(palette) * 256 + std::size_t(k)) * 4;
    return qRgb(e[2], e[1], e[0]);
}

// A band colour (COLORREF) that is no entry of the palette, so that a band
// pixel cannot be taken for a bar colour.
std::optional<COLORREF> ColourOffPalette(const QByteArray& table, int palette)
{
    for (const COLORREF c : {0xFF00FFu, 0x00FF00u, 0xFFFF00u, 0x0000FFu, 0x7F007Fu, 0xFFFFFFu}) {
        const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        bool found = false;
        for (int k = 0; k < 256 && !found; ++k)
            found = PaletteEntry(table, palette, k) == rgb;
        if (!found)
            return c;
    }
    return std::nullopt;
}

// Compares every pixel of the image's picture with its bar and its
// isotherms; the number of pixels read inside a band.
int CheckAgainstBar(CDrawIR& ir, const QByteArray& table)
{
    const QImage picture = platform::DibToImage(ir.Dib());
    CIrImage& image = ir.Image();
    EXPECT_EQ(picture.size(), QSize(image.Width(), image.Height()));
    int palette = -1;
    image.GetPalette(&palette);
    const double low = ir.DisplayLow();
    const double high = ir.DisplayHigh();
    EXPECT_LT(low, high);
    int inBand = 0, wrongBand = 0, offBar = 0;
    // Every pixel of a small picture, every third row of a large one.
    const int step = picture.width() * picture.height() > 20000 ? 3 : 1;
    for (int y = 0; y < picture.height(); y += step) {
        // The first five pixels of row 0 read the sixth's temperature.
        for (int x = y == 0 ? 5 : 0; x < picture.width(); ++x) {
            float t = 0;
            image.GetPointTemp(x, y, image.Emissivity(), image.Distance(), image.Atmosphere(), &t);
            const QRgb shown = picture.pixel(x, y) & 0xFFFFFFu;
            const IRIsotherm* band = nullptr;
            for (const IRIsotherm& iso : ir.m_isotherms) {
                if (iso.enabled != 0 && iso.centre - iso.width / 2 <= t && t <= iso.centre + iso.width / 2)
                    band = &iso;
            }
            if (band != nullptr) {
                ++inBand;
                const QRgb expected = qRgb(GetRValue(band->color), GetGValue(band->color), GetBValue(band->color));
                if ((expected & 0xFFFFFFu) != shown && ++wrongBand <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") reads " << t << " inside a band, shows " << std::hex
                                  << shown;
                continue;
            }
            // The bar's entry at the height of t, and its neighbours.
            const double share = std::clamp((t - low) / (high - low), 0.0, 1.0);
            int at = std::min(255, int(std::floor(256 * share)));
            if (ir.m_bInverted != 0)
                at = 255 - at;
            bool near = false;
            for (int k = std::max(at - 1, 0); k <= std::min(at + 1, 255); ++k)
                near = near || (PaletteEntry(table, palette, k) & 0xFFFFFFu) == shown;
            if (!near && ++offBar <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << ") reads " << t << " on a bar of " << low << " .. " << high
                              << " (entry " << at << "), shows " << std::hex << shown;
        }
    }
    EXPECT_EQ(wrongBand, 0) << "pixels whose band does not follow their read-out";
    EXPECT_EQ(offBar, 0) << "pixels off their colour on the bar";
    return inBand;
}

float MedianReadout(CIrImage& image)
{
    std::vector<float> temps;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = y == 0 ? 5 : 0; x < image.Width(); ++x) {
            float t = 0;
            image.GetPointTemp(x, y, image.Emissivity(), image.Distance(), image.Atmosphere(), &t);
            temps.push_back(t);
        }
    }
    std::nth_element(temps.begin(), temps.begin() + std::ptrdiff_t(temps.size() / 2), temps.end());
    return temps[temps.size() / 2];
}

TEST(PictureAgainstBar, EveryPixelReadsItsBarColourAndBandsFollowTheReadout)
{
    // The demo files of the four camera families at their cameras' sizes
    // and curves, and the test files of the other models, sequence layouts
    // and JPEG containers.
    const QString demo = suite::test::qTestPath(IRIMAGE_TEST_DEMO "/");
    const QString files[] = {demo + "demo_k4_320.vni", demo + "demo_k8_640.vni", demo + "demo_k9_320_photo.vni",
                             demo + "demo_k11_320.vni", Fixture("k7.vni"),      Fixture("k10.vni"),
                             Fixture("k8_160.vni"),    Fixture("seq_l0.vnv"),  Fixture("seq_l1.vnv"),
                             Fixture("seq_l2.vnv"),    Fixture("seq_l3.vnv"),  Fixture("jpg_still.jpg"),
                             Fixture("jpg_seq_l2.jpg")};
    const struct {
        const char* what;
        bool levelSpan;
        bool inverted;
    } settings[] = {{"the file's own range", false, false},
                    {"level and span", true, false},
                    {"inverted, level and span", true, true}};
    for (const QString& file : files) {
        for (const auto& setting : settings) {
            SCOPED_TRACE(QFileInfo(file).fileName().toStdString() + ", " + setting.what);
            ReportWithView r;
            CDrawIR* ir = r.AddImage(1);
            ASSERT_TRUE(ir->LoadIRFile(file));
            ir->position = DocRect(0, -2400, 1, 0);
            ir->activeHandle = 2;
            DrawOnce(*ir);
            if (setting.levelSpan) {
                // The middle three fifths, in tenths of a degree as the range
                // dialog sends them.
                const double low = ir->DisplayLow(), span = double(ir->DisplayHigh()) - low;
                ir->SetDisplayRange(float(std::round((low + 0.8 * span) * 10) * 0.1),
                                    float(std::round((low + 0.2 * span) * 10) * 0.1));
            }
            if (setting.inverted) {
                ir->m_bInverted = 1;
                ir->Image().SetInvert(1);
            }
            ir->DoCommand(kRerenderCommand, QString(), 0);
            int palette = -1;
            ir->Image().GetPalette(&palette);
            const QByteArray table = r.env.PaletteTable();
            const std::optional<COLORREF> colour = ColourOffPalette(table, palette);
            ASSERT_TRUE(colour.has_value());
            // A band a fifth of the bar high around the picture's median
            // temperature, dragged out on the bar.
            ir->m_isotherms[0].color = *colour;
            const DocRect bar = ir->ColorBarRect();
            const double low = ir->DisplayLow(), span = double(ir->DisplayHigh()) - low;
            const double median = (MedianReadout(ir->Image()) - low) / span;
            const int x = (bar.left + bar.right) / 2;
            const auto y = [&](double share) { return int(std::lround(bar.top + share * bar.Height())); };
            ir->SetIsothermAtPoint(x, y(std::min(median + 0.1, 1.0)), x, y(std::max(median - 0.1, 0.0)));
            ASSERT_EQ(ir->m_isotherms[0].enabled, 1u);
            EXPECT_GT(CheckAgainstBar(*ir, table), 0) << "no pixel inside the band";

            SCOPED_TRACE("saved and read again");
            const QByteArray drawn = ir->Dib();
            CDI_RptDoc reopened(&r.env, &Registry());
            ASSERT_TRUE(reopened.LoadContents(r.doc.StoreContents()));
            ASSERT_EQ(reopened.GetObjects().size(), 1u);
            auto* again = dynamic_cast<CDrawIR*>(reopened.GetObjects()[0]);
            ASSERT_NE(again, nullptr);
            EXPECT_TRUE(again->Dib() == drawn) << "the picture changed";
            EXPECT_GT(CheckAgainstBar(*again, table), 0) << "no pixel inside the band";
        }
    }
}

} // namespace
