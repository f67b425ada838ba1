// The picture, its temperature scale and the level slider show one range,
// whatever the file's display block holds; the scale's labels stay inside
// their room and its ticks apart; a small window keeps the photo inside
// the view and the scale's two end labels.
#include "app_test_support.h"
#include "image_view_support.h"

#include "heatshelf_view.h"
#include "resource_ids.h"

#include "heatshelf/range_slider.h"
#include "thermcore_calls.h"
#include "heatshelf/view_geometry.h"
#include "skin/flat_combo_box.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace heatshelf;

namespace {

QString thermcoreFixture(const QString& name)
{
    return QDir(qEnvironmentVariable("THERMCORE_FIXTURE_DIR")).filePath(name);
}

QString levelText(float v) { return QString::asprintf("%5.1f", double(v)) + CHeatshelfView::UnitText(); }

// The scale's end labels lie inside the view, left of the palette combo,
// and can be drawn whole in their room.
void expectLabelsInside(const CHeatshelfView& v, const Scale& s)
{
    const QRect combo = v.PaletteCombo()->geometry();
    for (const ScaleLabel* label : {&s.low, &s.high}) {
        SCOPED_TRACE(label->text.toStdString());
        const QFontMetrics fm(CHeatshelfView::ScaleLabelFont(*label));
        const QRect room(label->at, QSize(label->width, fm.height()));
        EXPECT_LE(fm.horizontalAdvance(label->text), label->width) << "the label is cut";
        EXPECT_GE(room.left(), 0);
        EXPECT_LE(room.right(), v.width() - 1);
        EXPECT_LE(room.bottom(), v.height() - 1);
        EXPECT_FALSE(combo.isValid() && room.intersects(combo))
            << "under the palette combo: " << room.right() << " past " << combo.left();
    }
}

// Neighbouring ticks of a kind never touch.
void expectTicksApart(const std::vector<Tick>& ticks, const char* kind)
{
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i].x - ticks[i - 1].x, kMinTickGap) << kind << " ticks " << i - 1 << " and " << i;
}

} // namespace

// Files whose display block is there, damaged, missing or far outside the
// grays, and files of four- and five-digit temperatures.
TEST(PictureScale, TheScaleAndTheSliderShowThePicturesRange)
{
    const struct {
        const char* what;
        QString path;
    } files[] = {
        {"display block", thermcoreFixture(QStringLiteral("k8.vni"))},
        {"display block without its tag", thermcoreFixture(QStringLiteral("k8_display_badtag.vni"))},
        {"display block cut short", thermcoreFixture(QStringLiteral("k8_display_partial.vni"))},
        {"display range far outside the grays", thermcoreFixture(QStringLiteral("k8_display_far.vni"))},
        {"thousands of degrees", FixturePath(QStringLiteral("k11.vni"))},
        {"a warm spot", FixturePath(QStringLiteral("blob640.vni"))},
    };
    ViewFixture f(1200, 800);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    // One file; a failed assertion ends only its own checks.
    const auto check = [&](const QString& path) {
        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(path, folder.filePath(QStringLiteral("a.vni"))));
        f.ShowFolder(folder.path());
        (void)Grab(v); // the controls are placed at a paint
        ASSERT_TRUE(v.Core().imageShown());
        const float low = v.Core().levelLow();
        const float high = v.Core().levelHigh();
        ASSERT_LT(low, high) << "a window of no width: " << low << " .. " << high;

        // The slider: its range holds the window, its thumbs stand at its
        // ends, apart.
        const CRangeSlider* slider = v.LevelSlider();
        EXPECT_FALSE(slider->isHidden());
        float thumbs[2] = {0, 0};
        ASSERT_EQ(slider->GetThumbValues(thumbs), 2);
        const float tenth = 0.1f + 1e-4f * std::max(std::fabs(low), std::fabs(high));
        EXPECT_NEAR(thumbs[0], low, tenth);
        EXPECT_NEAR(thumbs[1], high, tenth);
        EXPECT_LE(slider->GetRangeMin(), thumbs[0]);
        EXPECT_GE(slider->GetRangeMax(), thumbs[1]);
        EXPECT_GT(slider->ValueToPixel(thumbs[1]) - slider->ValueToPixel(thumbs[0]), 10.0f)
            << "the thumbs stand together";

        // The picture is drawn over that window: the grays its colours run
        // between are the window's temperatures.
        IfrHandle h = v.Core().holder().handle();
        const thermcore::IfrCalls& calls = thermcore::ExportedCalls();
        EXPECT_NEAR(calls.GrayToTemp(h, calls.GetHistogramMinGray(h)), low, tenth);
        EXPECT_NEAR(calls.GrayToTemp(h, calls.GetHistogramMaxGray(h)), high, tenth);

        // The scale names the window; its labels and ticks can be read.
        const std::optional<Scale> s = v.ShownScale();
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->low.text, levelText(low));
        EXPECT_EQ(s->high.text, levelText(high));
        expectLabelsInside(v, *s);
        EXPECT_FALSE(s->major.empty());
        expectTicksApart(s->major, "major");
        expectTicksApart(s->minor, "minor");
        SaveShot(Grab(v), QStringLiteral("scale-%1").arg(QFileInfo(path).completeBaseName()));
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        check(file.path);
    }
}

// At 520 x 360 the photo stays inside the view, in its shape, and the
// scale under a bar too narrow for ticks keeps its two end labels.
TEST(PictureScale, ASmallWindowKeepsThePhotoInsideAndTheScalesEnds)
{
    ViewFixture f(520, 360);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("shot.vni")), folder.filePath(QStringLiteral("a.vni"))));
    f.ShowFolder(folder.path());
    (void)Grab(v);
    ASSERT_TRUE(v.Core().imageShown());
    ASSERT_FALSE(v.Core().photo().isNull());
    const std::optional<QRect> photo = v.PhotoRectangle();
    ASSERT_TRUE(photo.has_value()) << "the view has room for a smaller photo";
    EXPECT_TRUE(v.rect().contains(*photo)) << "photo " << photo->left() << ".." << photo->right() << " in a view "
                                           << v.width() << " wide";
    EXPECT_NEAR(double(photo->width()) / photo->height(), 180.0 / 144.0, 0.02);
    const std::optional<Rect> picture = v.PictureRectangle();
    ASSERT_TRUE(picture.has_value());
    EXPECT_GE(photo->left(), picture->right + 80);
    EXPECT_EQ(photo->bottom() + 1, picture->bottom);

    const std::optional<ColourBar> bar = ColourBarFor(*picture);
    ASSERT_TRUE(bar.has_value());
    EXPECT_FALSE(bar->ticks) << "this window should give a bar too narrow for ticks";
    const std::optional<Scale> s = v.ShownScale();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->low.text, levelText(v.Core().levelLow()));
    EXPECT_EQ(s->high.text, levelText(v.Core().levelHigh()));
    expectLabelsInside(v, *s);
    // Under the bar, each under its end, apart; above the slider.
    const QFontMetrics fm(CHeatshelfView::ScaleLabelFont(s->low));
    EXPECT_GE(s->low.at.y(), bar->bar.bottom);
    EXPECT_LT(s->low.at.x() + s->low.width, s->high.at.x());
    EXPECT_LE(s->low.at.y() + fm.height(), v.LevelSlider()->geometry().top());
    SaveShot(Grab(*f.frame), QStringLiteral("image-520x360"));
}

// A flat picture (every pixel one temperature) is drawn in the colour the
// colour bar shows at that temperature: picture and scale show one mapping.
// Also a file whose own window is a few thousandths of a degree wide.
TEST(PictureScale, AFlatPictureIsDrawnInTheScalesColourForItsTemperature)
{
    const struct {
        const char* what;
        QString path;
    } files[] = {
        {"flat", FixturePath(QStringLiteral("flat.vni"))},
        {"flat, calibrated", FixturePath(QStringLiteral("flat_k8.vni"))},
        {"inverted", FixturePath(QStringLiteral("flat.vni"))},
    };
    ViewFixture f(1200, 800);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(file.path, folder.filePath(QStringLiteral("a.vni"))));
        f.ShowFolder(folder.path());
        if (std::string(file.what) == "inverted") {
            f.Run(res::ID_INVERT);
        }
        const QImage shot = Grab(v);
        ASSERT_TRUE(v.Core().imageShown());
        const std::optional<Rect> picture = v.PictureRectangle();
        ASSERT_TRUE(picture.has_value());
        const std::optional<ColourBar> bar = ColourBarFor(*picture);
        ASSERT_TRUE(bar.has_value() && bar->ticks);
        const float low = v.Core().levelLow();
        const float high = v.Core().levelHigh();
        ASSERT_LT(low, high);
        // The file's temperature, at its middle.
        float t = 0;
        CIrImage& holder = v.Core().holder();
        holder.GetPointTemp(holder.imageWidth() / 2, holder.imageHeight() / 2, holder.emissivity(), holder.distance(), &t);
        ASSERT_TRUE(t >= low && t <= high) << t << " outside " << low << ".." << high;
        // Where the scale stands at t, and the bar's colour there.
        const Rect& b = bar->bar;
        const int x = b.left + int((t - low) * b.width() / (high - low));
        const QRgb scale = shot.pixel(std::clamp(x, b.left + 1, b.right - 2), (b.top + b.bottom) / 2);
        // The picture: one colour, the bar's at t (a column either side for
        // rounding).
        const auto near = [](QRgb a, QRgb c) {
            return std::abs(qRed(a) - qRed(c)) + std::abs(qGreen(a) - qGreen(c)) + std::abs(qBlue(a) - qBlue(c)) <= 24;
        };
        QRgb neighbours[3];
        for (int dx = -1; dx <= 1; ++dx)
            neighbours[dx + 1] = shot.pixel(std::clamp(x + dx, b.left + 1, b.right - 2), (b.top + b.bottom) / 2);
        for (const QPoint at : {QPoint(picture->left + 2, picture->top + 2), QPoint(picture->right - 3, picture->bottom - 3),
                                QPoint((picture->left + picture->right) / 2, (picture->top + picture->bottom) / 2)}) {
            const QRgb c = shot.pixel(at);
            EXPECT_TRUE(near(c, neighbours[0]) || near(c, neighbours[1]) || near(c, neighbours[2]))
                << "picture " << QColor(c).name().toStdString() << " at " << at.x() << "," << at.y() << ", bar at "
                << t << " degrees " << QColor(scale).name().toStdString() << " (" << low << ".." << high << ")";
        }
        SaveShot(shot, QStringLiteral("scale-flat-%1").arg(QString::fromLatin1(file.what).replace(' ', '-').remove(',')));
        if (std::string(file.what) == "inverted") {
            f.Run(res::ID_INVERT);
        }
    }
}
