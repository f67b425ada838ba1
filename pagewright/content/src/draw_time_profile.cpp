// CDrawTimeProfile: record, commands, the cursor and the collection of the
// curves. Drawing: time_profile_draw.cpp; workbook: time_profile_export.cpp.
#include "content/draw_time_profile.h"

#include "content/chart_helpers.h"
#include "document/draw_view.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"
#include "platform/open_refusal.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <cstdint>

// Ties the class name to an archive factory with CDrawRect's class as its base and an undo
// factory.
const DrawClass CDrawTimeProfile::kClass{{"CDrawTimeProfile", 0, &platform::createArchiveObject<CDrawTimeProfile>},
                                         &CDrawRect::kClass,
                                         &CreateDrawObjForUndo<CDrawTimeProfile>};

namespace {

// The result texts of the four statistics of a line and of an area.
constexpr int kLineResults = 61483; // "线最高" .. 61486 "线温差"
constexpr int kAreaResults = 61487; // "区最高" .. 61490 "区温差"

// Statistic 0 is the maximum, 1 the minimum, 2 the average, and any other value the spread,
// maximum minus minimum; CollectCurves adds the same index to kLineResults or kAreaResults for the
// name, so both orders must agree.
float Statistic(const IRAnalysisItem& item, int statistic)
{
    switch (statistic) {
    case 0: return item.maximum;
    case 1: return item.minimum;
    case 2: return item.average;
    default: return item.maximum - item.minimum;
    }
}

// The first record of image with the curve's number and kind: a point or
// line curve its own kind, an area curve a rectangle or an ellipse.
const IRAnalysisItem* FindRecord(const CDrawIR& image, const CDrawTimeProfile::CurveSource& source)
{
    // Searches in record order and returns the first match, or null. Area curves are stored with
    // kind kAnalysisRect, so a rectangle and an ellipse with the same number both match them.
    for (std::size_t i = 0; i < image.Analyses().GetSize(); ++i) {
        const IRAnalysisItem& item = image.Analyses()[i];
        if (item.number != source.number)
            continue;
        const bool area = item.kind == kAnalysisRect || item.kind == kAnalysisEllipse;
        if (source.kind == kAnalysisRect ? area : item.kind == source.kind)
            return &item;
    }
    return nullptr;
}

} // namespace

// ---- record

void CDrawTimeProfile::Serialize(platform::ArchiveWriter& ar) const
{
    // Writes settings, every curve with its colour and cursor, all target flags, then the
    // multi-object flag and the selected count; the newest branch of the reader takes them in this
    // order.
    WriteSettings(ar);
    for (std::size_t i = 0; i < std::size_t(kCurves); ++i)
        WriteCurve(ar, m_clrCurve[i], m_curves[i], m_fCurveCursor[i]);
    for (std::int32_t flag : m_bTarget)
        ar.writeI32(flag);
    ar.writeI32(m_bMultiObject);
    ar.writeI32(m_nSelectedCount);
}

void CDrawTimeProfile::Serialize(platform::ArchiveReader& ar)
{
    ReadSettings(ar);
    const auto* doc = ar.documentAs<CDI_RptDoc>();
    // Without a document the archive is read as the current program version.
    const float version = doc != nullptr ? doc->GetVersion() : CDI_RptDoc::kProgVersion;
    const auto readCurve = [&](int i) {
        const std::size_t c = std::size_t(i);
        ReadCurve(ar, m_clrCurve[c], m_curves[c], m_fCurveCursor[c]);
    };
    // Version 4.0 and older hold only kOldCurves curves and no target flags; the other curves, the
    // flags and both counts keep the values they had.
    if (version <= 4.0f) {
        for (int i = 0; i < kOldCurves; ++i)
            readCurve(i);
    } else if (version <= 5.0f) {
        // Version 5.0 stores each curve's target flag right after it, one flag per curve.
        for (int i = 0; i < kCurves; ++i) {
            readCurve(i);
            m_bTarget[std::size_t(i)] = ar.readI32();
        }
        m_bMultiObject = ar.readI32();
        m_nSelectedCount = ar.readI32();
    } else {
        // Newer files hold all curves, then every target flag.
        for (int i = 0; i < kCurves; ++i)
            readCurve(i);
        for (std::int32_t& flag : m_bTarget)
            flag = ar.readI32();
        m_bMultiObject = ar.readI32();
        m_nSelectedCount = ar.readI32();
    }
    // The first draw collects.
    m_nSampleCount.fill(0);
    m_nLastIRNumber = 0;
    m_collected = false;
}

void CDrawTimeProfile::Dump(QJsonObject& out) const
{
    DumpSettings(out);
    QJsonArray curves;
    for (std::size_t i = 0; i < std::size_t(kCurves); ++i)
        curves.append(DumpCurve(m_clrCurve[i], m_curves[i], m_fCurveCursor[i]));
    out[QStringLiteral("curves")] = curves;
    QJsonArray targets;
    // Targets are written as the indices whose flag is set: flags 1,0,1 give [0, 2].
    for (int i = 0; i < kTargets; ++i) {
        if (m_bTarget[std::size_t(i)] != 0)
            targets.append(i);
    }
    out[QStringLiteral("targets")] = targets;
    out[QStringLiteral("multiObject")] = m_bMultiObject;
    out[QStringLiteral("selectedCount")] = m_nSelectedCount;
}

// ---- handles, commands

void CDrawTimeProfile::MoveHandleTo(int handle, QPoint point, int flags, DrawView* v)
{
    // Only the cursor handle moves the cursor along the current series; every other handle goes to
    // CDrawObj.
    if (handle != kCursorHandle) {
        CDrawObj::MoveHandleTo(handle, point, flags, v);
        return;
    }
    auto series = Series();
    DragCursorTo(point.x(), series);
    InvalidateIn(v != nullptr ? v : view);
}

int CDrawTimeProfile::DoCommand(unsigned id, const QString& text, int value)
{
    if (id == kExportCommand)
        return ExportToExcel();
    return CDrawCurveChart::DoCommand(id, text, value);
}

// With two or more objects selected, menu 0 is returned instead of the chart's own.
int CDrawTimeProfile::GetPopupMenuIndex() const
{
    return view == nullptr || view->GetSelection().size() < 2 ? kPopupMenu : 0;
}

// ---- the image list

void CDrawTimeProfile::ShiftTargets(int index, int delta)
{
    // Shifts the flags one place from index on, as when an entry of the image list is inserted
    // (delta > 0) or removed (delta < 0) there; delta's size does not matter. Example: flags
    // 1,0,1,1 at index 1 become 1,0,0,1 on insert, the last flag dropping off, and 1,1,1,0 on
    // removal.
    if (index < 0 || index >= kTargets)
        return;
    auto& flags = m_bTarget;
    const auto at = flags.begin() + index;
    if (delta > 0) {
        std::move_backward(at, flags.end() - 1, flags.end());
        *at = 0;
    } else if (delta < 0) {
        std::move(at + 1, flags.end(), at);
        flags.back() = 0;
    }
    // The selected count is recounted from the flags after each shift.
    m_nSelectedCount = std::int32_t(std::count_if(flags.begin(), flags.end(), [](std::int32_t f) { return f != 0; }));
}

void CDrawTimeProfile::ShiftTargetsOf(CDI_RptDoc& doc, int index, int delta)
{
    // Applies the shift to every time-profile chart of the document, so all charts stay aligned
    // with the same list.
    for (CDrawObj* obj : doc.GetObjects()) {
        if (auto* chart = dynamic_cast<CDrawTimeProfile*>(obj))
            chart->ShiftTargets(index, delta);
    }
}

// ---- collecting

std::vector<CDrawIR*> CDrawTimeProfile::SelectedImages() const
{
    // Flag t picks the t-th object of the view's image list, up to kTargets; an object that is not
    // a CDrawIR is added as null, which CollectCurves samples as a gap.
    std::vector<CDrawIR*> images;
    if (view == nullptr)
        return images;
    const std::vector<CDrawObj*>& list = view->GetIRObjects();
    for (std::size_t t = 0; t < list.size() && t < std::size_t(kTargets); ++t) {
        if (m_bTarget[t] != 0)
            images.push_back(dynamic_cast<CDrawIR*>(list[t]));
    }
    return images;
}

void CDrawTimeProfile::RememberChangeCounts(CDrawIR* linked)
{
    // Entry 0 is always the linked image, followed in multi-object mode by the selected images in
    // list order; NeedsCollecting compares against this same layout.
    m_seen.clear();
    m_seen.push_back({linked, linked != nullptr ? linked->ChangeCount() : 0});
    if (m_bMultiObject != 0) {
        for (CDrawIR* image : SelectedImages())
            m_seen.push_back({image, image != nullptr ? image->ChangeCount() : 0});
    }
}

// Collects when nothing was collected, the image number changed, the images differ in count, order
// or identity, or any image's change count moved since the last collection.
bool CDrawTimeProfile::NeedsCollecting() const
{
    if (!m_collected || m_nLastIRNumber != m_nIRNumber)
        return true;
    CDrawIR* linked = LinkedImage();
    std::vector<const CDrawIR*> now{linked};
    if (m_bMultiObject != 0) {
        for (CDrawIR* image : SelectedImages())
            now.push_back(image);
    }
    if (now.size() != m_seen.size())
        return true;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] != m_seen[i].image || (now[i] != nullptr && now[i]->ChangeCount() != m_seen[i].count))
            return true;
    }
    return false;
}

void CDrawTimeProfile::CollectCurves()
{
    // Every name is reset to the kNone text; without a linked image that has a picture the rest is
    // skipped, leaving samples and the collected flag as they were.
    const QString none = chart::Text(Env(), chart::text::kNone);
    m_strCurveName.fill(none);
    CDrawIR* ir = LinkedImage();
    m_hasImage = ir != nullptr && ir->HasImage();
    if (!m_hasImage)
        return;

    // The curves: points, then lines, then areas, in record order.
    const DocumentEnvironment& env = Env();
    int n = 0;
    // One pass per record kind: each accepted record fills `statistics` consecutive curves with
    // source and name, until kCurves are used. Example: line number 3 gives four curves named "03"
    // followed by the four line result texts.
    const auto pass = [&](auto accepts, int kind, int statistics, int firstResult) {
        for (std::size_t i = 0; i < ir->Analyses().GetSize() && n < kCurves; ++i) {
            const IRAnalysisItem& item = ir->Analyses()[i];
            if (!accepts(item.kind))
                continue;
            for (int s = 0; s < statistics && n < kCurves; ++s, ++n) {
                m_sources[std::size_t(n)] = {kind, int(item.number), s};
                m_strCurveName[std::size_t(n)] =
                    QString::asprintf("%02d", int(item.number)) + chart::Text(env, firstResult + s);
            }
        }
    };
    // Example: two points, one line and one ellipse give 1 + 1 + 4 + 4 = 10 curves, if kCurves
    // allows that many.
    pass([](int k) { return k == kAnalysisPoint; }, kAnalysisPoint, 1, chart::text::kPoint);
    pass([](int k) { return k == kAnalysisLine; }, kAnalysisLine, 4, kLineResults);
    pass([](int k) { return k == kAnalysisRect || k == kAnalysisEllipse; }, kAnalysisRect, 4, kAreaResults);
    m_nCurveCount = n;
    // Unused curves get empty sources so no stale source remains.
    for (int c = n; c < kCurves; ++c)
        m_sources[std::size_t(c)] = {};

    // The time points: the selected images, or the files of the list.
    const std::vector<CDrawIR*> selected = m_bMultiObject != 0 ? SelectedImages() : std::vector<CDrawIR*>{};
    // In multi-object mode each selected image is one time point; otherwise each file in the
    // linked image's list is one.
    const int points = m_bMultiObject != 0 ? int(selected.size()) : ir->FileCount();
    m_nTimePoints = points;
    // The value range starts from the linked image's file range and widens with every sampled
    // image.
    float high = ir->m_fFileHigh;
    float low = ir->m_fFileLow;
    // A chosen image without the measurement keeps 0 there; a time point
    // without a picture, a file that cannot be read and a measurement over
    // no pixel have no value (a gap, not a temperature).
    const float missing = m_bMultiObject != 0 ? 0.0f : chart::kNoSample;
    // Curves past n get no samples and a sample count of 0.
    for (int c = 0; c < kCurves; ++c) {
        m_samples[std::size_t(c)].assign(std::size_t(c < n ? points : 0), missing);
        m_nSampleCount[std::size_t(c)] = c < n ? points : 0;
    }
    QStringList unreadable; // listed files that could not be read now
    const auto sample = [&](int t, const CDrawIR* image) {
        // A null image or one without a picture leaves a gap in every curve at t.
        if (image == nullptr || !image->HasImage()) {
            for (int c = 0; c < n; ++c)
                m_samples[std::size_t(c)][std::size_t(t)] = chart::kNoSample;
            return;
        }
        high = std::max(high, image->m_fFileHigh);
        low = std::min(low, image->m_fFileLow);
        for (int c = 0; c < n; ++c) {
            // A record without statistics is a gap; with no matching record the starting value
            // stays.
            if (const IRAnalysisItem* item = FindRecord(*image, m_sources[std::size_t(c)]))
                m_samples[std::size_t(c)][std::size_t(t)] = item->HasStatistics()
                                                                ? Statistic(*item, m_sources[std::size_t(c)].statistic)
                                                                : chart::kNoSample;
        }
    };
    if (m_bMultiObject != 0) {
        for (int t = 0; t < points; ++t)
            sample(t, selected[std::size_t(t)]);
    } else {
        // The image shows the file it showed before, its values untouched.
        ir->MeasureEachFile([&](int t, bool measured) {
            // Unmeasured files keep the gap they started with and are listed for the message.
            if (measured)
                sample(t, ir);
            else
                unreadable << ir->Files()[std::size_t(t)].path;
        });
    }

    const int unit = env.TempUnit();
    for (int c = 0; c < kCurves; ++c) {
        CurveRecord& curve = m_curves[std::size_t(c)];
        const std::vector<float>& samples = m_samples[std::size_t(c)];
        // Every curve gets the common range labels in env.TempUnit(); hidden curves keep maximum
        // and minimum 0.
        curve.labelHigh = chart::ToUnit(high, unit);
        curve.labelLow = chart::ToUnit(low, unit);
        curve.maximum = 0;
        curve.minimum = 0;
        if (curve.shown == 0)
            continue;
        // With no value in a curve, ValueRange yields nothing and 0 and 0 stay.
        if (const auto range = chart::ValueRange(samples)) {
            curve.minimum = range->first;
            curve.maximum = range->second;
        }
    }
    m_fRangeHigh = chart::ToUnit(high, unit);
    m_fRangeLow = chart::ToUnit(low, unit);

    // Remembered after sampling so the next NeedsCollecting compares against the counts this
    // collection saw.
    RememberChangeCounts(ir);
    m_collected = true;
    ReportUnreadable(unreadable);
}

void CDrawTimeProfile::ReportUnreadable(const QStringList& paths)
{
    // Each file once while it stays unreadable: a repaint that collects
    // again does not ask again.
    QStringList fresh;
    for (const QString& path : paths) {
        if (!m_reportedUnreadable.contains(path))
            fresh << path;
    }
    // The list is replaced, not merged: a file that reads again and later fails again is reported
    // afresh.
    m_reportedUnreadable = paths;
    if (fresh.isEmpty())
        return;
    QString text = platform::OpenRefusalText(platform::OpenFailureCause(fresh.front()), fresh.front());
    // The first file gets the full refusal text; up to nine more are named, and an ellipsis
    // follows when there are more than ten. Example: 12 fresh files name the first, count 11
    // others, list files 2 to 10, then the ellipsis.
    if (fresh.size() > 1)
        text += QStringLiteral("\n另有 %1 个文件也无法读取：\n").arg(fresh.size() - 1) +
                QStringList(fresh.mid(1, 9)).join(QLatin1Char('\n')) + (fresh.size() > 10 ? QStringLiteral("\n…") : QString());
    text += QStringLiteral("\n时间曲线在这些文件处留空。");
    // A collection runs inside the page's paint: the message comes once the
    // paint is over, and not at all when the chart has gone by then.
    std::weak_ptr<const bool> alive = m_alive.token;
    // The lambda holds only a weak pointer to the token and checks that it still exists before
    // using this.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive, text] {
            if (alive.lock() != nullptr)
                Env().MessageBox(text, DocumentEnvironment::kIconExclamation, 0);
        },
        Qt::QueuedConnection);
}

void CDrawTimeProfile::SetCurve(int curve, const QString& name, std::vector<float> samples)
{
    // Curve indices out of range are ignored.
    if (curve < 0 || curve >= kCurves)
        return;
    const std::size_t c = std::size_t(curve);
    m_strCurveName[c] = name;
    // The count is capped at INT32_MAX so it fits the 32-bit field.
    m_nSampleCount[c] = std::int32_t(std::min<std::size_t>(samples.size(), std::size_t(INT32_MAX)));
    m_samples[c] = std::move(samples);
    // The curve count only grows: setting curve 5 while three are counted makes it 6.
    m_nCurveCount = std::max<std::int32_t>(m_nCurveCount, curve + 1);
}

void CDrawTimeProfile::ComputeAutoRange()
{
    // Takes the largest maximum and the smallest minimum of the shown curves that have a value,
    // seeding from the first such curve; with none, AutoScale gets 0, 0 and false.
    bool any = false;
    float maximum = 0;
    float minimum = 0;
    for (int c = 0; c < kCurves; ++c) {
        const CurveRecord& curve = m_curves[std::size_t(c)];
        if (curve.shown == 0 || !chart::ValueRange(m_samples[std::size_t(c)]))
            continue;
        maximum = any ? std::max(maximum, curve.maximum) : curve.maximum;
        minimum = any ? std::min(minimum, curve.minimum) : curve.minimum;
        any = true;
    }
    const chart::IntRange r = chart::AutoScale(minimum, maximum, any);
    m_nAutoMin = r.min;
    m_nAutoMax = r.max;
}

int CDrawTimeProfile::GetMaxSampleCount() const
{
    // 0 when every curve is empty.
    int n = 0;
    for (int c : m_nSampleCount)
        n = std::max(n, c);
    return n;
}
