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
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace heatshelf;

namespace {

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

namespace {

// The scale's colour at temperature t as the shot shows it: the bar's
// column at t (the ticks' mapping) and the columns either side.
std::vector<QRgb> barColoursAt(const QImage& shot, const Rect& bar, double t, double low, double high)
{
    const int x = bar.left + int(std::floor((t - low) * bar.width() / (high - low)));
    std::vector<QRgb> colours;
    for (int dx = -2; dx <= 2; ++dx)
        colours.push_back(shot.pixel(std::clamp(x + dx, bar.left + 1, bar.right - 2), (bar.top + bar.bottom) / 2));
    return colours;
}

// A shot's name for a case: "flat, calibrated" gives "flat-calibrated".
QString shotName(const char* what)
{
    return QString::fromLatin1(what).remove(QLatin1Char(',')).remove(QLatin1Char('\'')).replace(QLatin1Char(' '), QLatin1Char('-'));
}

bool nearOne(QRgb c, const std::vector<QRgb>& colours)
{
    return std::any_of(colours.begin(), colours.end(), [c](QRgb a) {
        return std::abs(qRed(a) - qRed(c)) + std::abs(qGreen(a) - qGreen(c)) + std::abs(qBlue(a) - qBlue(c)) <= 24;
    });
}

} // namespace

// The range a file opens with is that of its point read-outs, found here
// by reading every pixel through the library on a handle of its own: the
// scale's ends are the hottest and the coldest read-out, the hottest pixel
// shows the top of the colour bar and the coldest its foot. Files whose row
// 0 begins with five outliers no read-out shows, and a file whose stored
// display block is wider than its scene.
TEST(PictureScale, TheRangeAtOpeningIsThatOfThePointReadOuts)
{
    const struct {
        const char* what;
        QString path;
    } files[] = {
        {"row 0 outliers, calibrated", thermcoreFixture(QStringLiteral("k9_row0.vni"))},
        {"row 0 outliers, own model", thermcoreFixture(QStringLiteral("k11_row0.vni"))},
        {"display block", thermcoreFixture(QStringLiteral("k8.vni"))},
        {"a warm spot", FixturePath(QStringLiteral("blob320.vni"))},
    };
    ViewFixture f(1200, 800);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        // Every point read-out of the file, at its own scene.
        int first = 0, last = 0;
        const IfrHandle h = IFR_LoadFile(nullptr, QFile::encodeName(file.path).constData(), 0, &first, &last);
        ASSERT_NE(h, nullptr);
        ASSERT_GE(IFR_Next(h), 0);
        int width = 0, height = 0;
        IFR_GetImageWidthHeight(h, &width, &height);
        float hottest = -1e9f, coldest = 1e9f;
        QPoint hottestAt, coldestAt;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float t = IFR_GetPointTemp(h, x, y);
                if (t > hottest)
                    hottest = t, hottestAt = QPoint(x, y);
                if (t < coldest)
                    coldest = t, coldestAt = QPoint(x, y);
            }
        IFR_CloseFile(h);
        IFR_Free(h);

        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(file.path, folder.filePath(QStringLiteral("a.vni"))));
        f.ShowFolder(folder.path());
        ASSERT_TRUE(v.Core().imageShown());
        EXPECT_FLOAT_EQ(v.Core().windowHigh(), hottest);
        EXPECT_FLOAT_EQ(v.Core().windowLow(), coldest);
        const std::optional<Scale> scale = v.ShownScale();
        ASSERT_TRUE(scale.has_value());
        const auto tenths = [](float t) { return float(std::trunc(double(t) * 10.0) / 10.0); };
        EXPECT_EQ(scale->high.text, levelText(tenths(hottest)));
        EXPECT_EQ(scale->low.text, levelText(tenths(coldest)));

        const QImage shot = Grab(v);
        const std::optional<Rect> picture = v.PictureRectangle();
        ASSERT_TRUE(picture.has_value());
        const std::optional<ColourBar> bar = ColourBarFor(*picture);
        ASSERT_TRUE(bar.has_value());
        const double low = v.Core().levelLow(), high = v.Core().levelHigh();
        const auto shownAt = [&](QPoint p) {
            return shot.pixel(picture->left + int((p.x() + 0.5) * picture->width() / width),
                              picture->top + int((p.y() + 0.5) * picture->height() / height));
        };
        EXPECT_TRUE(nearOne(shownAt(hottestAt), barColoursAt(shot, bar->bar, high, low, high)))
            << "the hottest pixel shows " << QColor(shownAt(hottestAt)).name().toStdString();
        EXPECT_TRUE(nearOne(shownAt(coldestAt), barColoursAt(shot, bar->bar, low, low, high)))
            << "the coldest pixel shows " << QColor(shownAt(coldestAt)).name().toStdString();
        SaveShot(shot, QStringLiteral("range-%1").arg(shotName(file.what)));
    }
}

// Wherever the browser draws a picture, each pixel shows the scale's
// colour at the temperature its point read-out gives: picture and scale
// show one mapping. The single image over its own window, inverted, and
// after the slider moved (the camera models are not linear in gray, so the
// window's grays must read its temperatures); flat pictures (every pixel
// one temperature, a window a few thousandths of a degree wide, also one
// beyond the temperatures the model reaches) in the single image and in
// the grid's thumbnails.
TEST(PictureScale, EveryPictureShowsTheScalesColourAtItsTemperature)
{
    const struct {
        const char* what;
        QString path;
        bool flat;
        bool inverted = false;
    } files[] = {
        {"flat", FixturePath(QStringLiteral("flat.vni")), true},
        {"flat, calibrated", FixturePath(QStringLiteral("flat_k8.vni")), true},
        {"flat beyond the model's reach", thermcoreFixture(QStringLiteral("k8_display_far.vni")), true},
        {"inverted", FixturePath(QStringLiteral("flat.vni")), true, true},
        {"a warm spot", FixturePath(QStringLiteral("blob320.vni")), false},
        {"row 0 outliers", thermcoreFixture(QStringLiteral("k11_row0.vni")), false},
        {"calibrated", thermcoreFixture(QStringLiteral("k8.vni")), false},
        {"calibrated, inverted", thermcoreFixture(QStringLiteral("k8.vni")), false, true},
    };
    ViewFixture f(1200, 800);
    ASSERT_NE(f.view, nullptr);
    CHeatshelfView& v = *f.view;
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(file.path, folder.filePath(QStringLiteral("a.vni"))));
        f.ShowFolder(folder.path());
        if (file.inverted)
            f.Run(res::ID_INVERT);
        ASSERT_TRUE(v.Core().imageShown());
        // The file's own window; then, for a picture of many temperatures,
        // the slider's thumbs moved to the window's middle three fifths.
        for (const bool moved : {false, true}) {
            if (moved && file.flat)
                continue;
            SCOPED_TRACE(moved ? "slider moved" : "own window");
            if (moved) {
                const float low = v.Core().levelLow(), span = v.Core().levelHigh() - low;
                v.OnLevelSpan(1, std::round((low + 0.2f * span) * 10) / 10);
                v.OnLevelSpan(2, std::round((low + 0.8f * span) * 10) / 10);
            }
            const QImage shot = Grab(v);
            const std::optional<Rect> picture = v.PictureRectangle();
            ASSERT_TRUE(picture.has_value());
            const std::optional<ColourBar> bar = ColourBarFor(*picture);
            ASSERT_TRUE(bar.has_value() && bar->ticks);
            const double low = v.Core().levelLow(), high = v.Core().levelHigh();
            ASSERT_LT(low, high);
            CIrImage& holder = v.Core().holder();
            const QSize image = v.Core().picture().size();
            ASSERT_EQ(image, QSize(holder.imageWidth(), holder.imageHeight()));
            // A grid of the picture's pixels, each at its centre on screen.
            int off = 0, checked = 0;
            for (int j = 0; j < 9; ++j) {
                for (int i = 0; i < 12; ++i) {
                    const int x = (2 * i + 1) * image.width() / 24, y = (2 * j + 1) * image.height() / 18;
                    // The first five pixels of row 0 read the sixth's
                    // temperature.
                    if (y == 0 && x < 5)
                        continue;
                    float t = 0;
                    holder.GetPointTemp(x, y, holder.emissivity(), holder.distance(), &t);
                    const QPoint at(picture->left + int((x + 0.5) * picture->width() / image.width()),
                                    picture->top + int((y + 0.5) * picture->height() / image.height()));
                    ++checked;
                    const QRgb shown = shot.pixel(at);
                    if (!nearOne(shown, barColoursAt(shot, bar->bar, t, low, high)) && ++off <= 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") reads " << t << " on a scale of " << low
                                      << " .. " << high << ", shows " << QColor(shown).name().toStdString()
                                      << ", the scale there "
                                      << QColor(barColoursAt(shot, bar->bar, t, low, high)[2]).name().toStdString();
                }
            }
            EXPECT_EQ(off, 0) << "of " << checked << " pixels off the scale's colour";
            if (file.flat)
                SaveShot(shot, QStringLiteral("scale-flat-%1").arg(shotName(file.what)));
        }
        if (file.inverted)
            f.Run(res::ID_INVERT);
        // The grid shows no file inverted.
        if (!file.flat || file.inverted)
            continue;
        // The grid's thumbnail: the colour the scale of the single image
        // shows at the file's temperature.
        const QImage single = Grab(v);
        const std::optional<Rect> picture = v.PictureRectangle();
        ASSERT_TRUE(picture.has_value());
        const std::optional<ColourBar> bar = ColourBarFor(*picture);
        ASSERT_TRUE(bar.has_value());
        float t = 0;
        CIrImage& holder = v.Core().holder();
        holder.GetPointTemp(holder.imageWidth() / 2, holder.imageHeight() / 2, holder.emissivity(), holder.distance(), &t);
        const std::vector<QRgb> scale = barColoursAt(single, bar->bar, t, v.Core().levelLow(), v.Core().levelHigh());
        QSignalSpy done(&v.Grid(), &ThumbnailGrid::thumbnailsDone);
        f.Run(res::ID_THUMBNAILS);
        ASSERT_TRUE(f.WaitForGrid());
        ASSERT_TRUE(done.count() > 0 || done.wait(kThreadWorkWaitMs));
        const QImage grid = Grab(v);
        const QRect cell = v.Grid().ThumbCellRect(0);
        const Rect thumbRect = ThumbPictureRect(Rect{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1});
        const QRgb thumb = grid.pixel((thumbRect.left + thumbRect.right) / 2, (thumbRect.top + thumbRect.bottom) / 2);
        EXPECT_TRUE(nearOne(thumb, scale)) << "thumbnail " << QColor(thumb).name().toStdString() << ", the scale at "
                                           << t << " " << QColor(scale[2]).name().toStdString();
        SaveShot(grid, QStringLiteral("grid-flat-%1").arg(shotName(file.what)));
        f.Run(res::ID_SINGLE);
    }
}
