// CDrawIR: construction, dependents, registration and the analyses.
#include "irimage/draw_ir.h"

#include "irimage/ir_dependent.h"
#include "irimage/ir_property_pages.h"
#include "irimage/temperature_text.h"

#include "document/background_pictures.h"
#include "document/draw_tool.h"
#include "document/draw_view.h"
#include "document/rpt_doc.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

// Every CDrawIR adds itself here in its constructors and removes itself in its destructor. The
// list holds raw pointers and owns nothing. It is a function-local static, so it exists before the
// first image is made.
std::vector<CDrawIR*>& LiveImageList()
{
    static std::vector<CDrawIR*> images;
    return images;
}

// Images are made and read on a report's reading thread while the window's
// thread has others: the list changes under this lock.
std::mutex& LiveImageLock()
{
    static std::mutex lock;
    return lock;
}

// Appends without checking for duplicates. Each constructor calls it once for its own object.
void AddLiveImage(CDrawIR* image)
{
    const std::lock_guard<std::mutex> hold(LiveImageLock());
    LiveImageList().push_back(image);
}

// Erases every occurrence of the pointer, so an object that is not in the list leaves the list
// unchanged.
void RemoveLiveImage(CDrawIR* image)
{
    const std::lock_guard<std::mutex> hold(LiveImageLock());
    auto& live = LiveImageList();
    live.erase(std::remove(live.begin(), live.end(), image), live.end());
}

// Returns a copy taken under the lock, so a caller can walk it while images are created or
// destroyed. Entries may no longer be live when they are used, which is why IsLiveImage exists.
std::vector<CDrawIR*> CopyOfLiveImages()
{
    const std::lock_guard<std::mutex> hold(LiveImageLock());
    return LiveImageList();
}

// Rechecks a pointer from a copied list before it is used. An image destroyed in the meantime is
// no longer found.
bool IsLiveImage(const CDrawIR* image)
{
    const std::lock_guard<std::mutex> hold(LiveImageLock());
    const auto& live = LiveImageList();
    return std::find(live.begin(), live.end(), image) != live.end();
}

// Undo hook stored in kClass. The object passed in is of this class, so the static cast holds; the
// view and the recreated flag are not needed.
void AfterUndoRead(CDrawObj& object, DrawView* view, bool recreated)
{
    (void)view, (void)recreated;
    static_cast<CDrawIR&>(object).RefreshAfterUndo();
}

// Seconds since the epoch, cut to 32 bits for m_timeCreated.
std::uint32_t Now() { return static_cast<std::uint32_t>(std::time(nullptr)); }

} // namespace

// Describes the class to the drawing framework: its archive name and archive factory, CDrawObj as
// its base, the factory that undo uses to rebuild it, and AfterUndoRead to run after undo has read
// it back.
const DrawClass CDrawIR::kClass{
    {"CDrawIR", 0, &platform::createArchiveObject<CDrawIR>}, &CDrawObj::kClass, &CreateDrawObjForUndo<CDrawIR>,
    &AfterUndoRead};

// Default construction: the image gets no environment yet, and every isotherm starts disabled with
// its other fields left as they are. No dependents are collected because no document is known.
CDrawIR::CDrawIR() : m_image(std::make_unique<CIrImage>())
{
    brush.color = 0xFFFFFF;
    m_fHumidity = 0.0f;
    m_timeCreated = Now();
    for (IRIsotherm& iso : m_isotherms)
        iso.enabled = 0;
    AddLiveImage(this);
}

// Construction from a view. The image gets the environment of the view's document when there is
// one. Each isotherm is reset to disabled with its default colour, and objects of the document
// already bound to this number are attached as dependents.
CDrawIR::CDrawIR(DrawView* view, const DocRect& rect)
    : CDrawObj(view, rect),
      m_image(std::make_unique<CIrImage>(
          view != nullptr && view->GetDocument() != nullptr ? &view->GetDocument()->Environment() : nullptr))
{
    brush.color = 0xFFFFFF;
    m_timeCreated = Now();
    for (int i = 0; i < kIsotherms; ++i)
        m_isotherms[static_cast<std::size_t>(i)] = IRIsotherm{0, 0, 0, kIsoDefaultColors[static_cast<std::size_t>(i)]};
    AddLiveImage(this);
    CollectDependents();
}

// Each dependent's back list loses this pointer, so no dependent keeps a pointer to the destroyed
// image. The live-list entry is removed as well.
CDrawIR::~CDrawIR()
{
    // Its picture may be being made for the screen.
    BackgroundPictures::Forget(this);
    // Clears the analysis banding flag of the shared draw tools unconditionally, whichever image
    // set it.
    DrawTools().analysisBanding = false;
    RemoveLiveImage(this);
    for (IRImageDependent* d : m_dependents)
        d->m_images.erase(std::remove(d->m_images.begin(), d->m_images.end(), this), d->m_images.end());
    m_dependents.clear();
    m_picture.Set(QByteArray());
    m_analyses.RemoveAll();
    m_oldItems.RemoveAll();
}

// Mirror of the image destructor. Every image this dependent was attached to drops it from its
// dependents, so the two lists agree in both directions.
IRImageDependent::~IRImageDependent()
{
    for (CDrawIR* image : m_images) {
        auto& list = image->m_dependents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// Prefers the document the object is in, then the document of its view, and falls back to the
// default environment, so a reference is always returned.
DocumentEnvironment& CDrawIR::Environment() const
{
    if (document != nullptr)
        return document->Environment();
    if (view != nullptr && view->GetDocument() != nullptr)
        return view->GetDocument()->Environment();
    return DefaultDocumentEnvironment();
}

// Called before each measurement and render, so the image reads its units and settings from the
// document the object belongs to at that moment.
void CDrawIR::SyncHolderEnvironment() { m_image->SetEnvironment(&Environment()); }

// Returns the list itself without locking; CopyOfLiveImages is the locked alternative.
const std::vector<CDrawIR*>& CDrawIR::LiveImages() { return LiveImageList(); }

// Adds the class only when no class of that name is registered yet. It then hooks unit changes,
// the property pages, and the tool factory that makes an image from a dragged rectangle.
void CDrawIR::Register(DrawClassRegistry& registry)
{
    if (registry.Find(kClass.Name()) == nullptr)
        registry.Add(kClass);
    DocumentEnvironment::AddTempUnitObserver(&CDrawIR::OnTempUnitChanged);
    RegisterIRPropertyPages();
    SetToolObjectFactory(kShapeIRImage, [](DrawView& view, const DocRect& rect) -> std::unique_ptr<CDrawObj> {
        return std::make_unique<CDrawIR>(&view, rect);
    });
}

// Only images that share the changed environment and are not being read are recomputed. For
// example, switching one document to Fahrenheit recomputes that document's images and leaves
// another document's images as they were.
void CDrawIR::OnTempUnitChanged(DocumentEnvironment& env)
{
    // Copied: a dependent told of the change may remove objects.
    const std::vector<CDrawIR*> images = CopyOfLiveImages();
    for (CDrawIR* image : images) {
        // An image destroyed as a result of an earlier image's recompute is skipped instead of
        // dereferenced.
        if (!IsLiveImage(image))
            continue;
        if (!image->m_reading && &image->Environment() == &env)
            image->RecomputeForUnit();
    }
}

void CDrawIR::RecomputeForUnit()
{
    // Images without loaded data have nothing to convert.
    if (!HasImage())
        return;
    RecomputeAll();
    NotifyDependents();
}

void CDrawIR::NoteChange(bool count)
{
    // m_bChanged is set on every call. The counter grows only for counted changes made outside a
    // measuring-only pass.
    m_bChanged = 1;
    if (count && !m_measuringOnly)
        ++m_changeCount;
}

float CDrawIR::AtmosphericTransmittance(float t, float rh, float d) { return ::AtmosphericTransmittance(t, rh, d); }

// ---- dependents

void CDrawIR::AddDependent(IRImageDependent* dependent)
{
    // Null and already attached dependents are ignored, so a dependent appears at most once and
    // its back list gets one entry per attach.
    if (dependent == nullptr || std::find(m_dependents.begin(), m_dependents.end(), dependent) != m_dependents.end())
        return;
    m_dependents.push_back(dependent);
    dependent->m_images.push_back(this);
}

void CDrawIR::RemoveDependent(IRImageDependent* dependent)
{
    // Detaches in both directions. An unknown dependent leaves both lists untouched.
    const auto it = std::find(m_dependents.begin(), m_dependents.end(), dependent);
    if (it == m_dependents.end())
        return;
    m_dependents.erase(it);
    auto& images = dependent->m_images;
    images.erase(std::remove(images.begin(), images.end(), this), images.end());
}

void CDrawIR::NotifyDependents()
{
    // Every object of the document bound to this number is told, however it
    // came into the report (drawn, read from a file, filled from a template,
    // pasted): the objects read with a report never registered themselves.
    if (!m_reading)
        CollectDependents();
    // The loop runs over a copy and checks membership again before each call, because
    // OnIRImageChanged may detach dependents, including ones later in the copy.
    const std::vector<IRImageDependent*> dependents = m_dependents;
    for (IRImageDependent* d : dependents) {
        if (std::find(m_dependents.begin(), m_dependents.end(), d) != m_dependents.end())
            d->OnIRImageChanged(*this);
    }
    RepaintLinkedObjects();
}

void CDrawIR::RepaintLinkedObjects()
{
    // Result tables and charts read the image at every draw: they repaint
    // now, where they stood and where they stand after fitting themselves.
    CDI_RptDoc* doc = document;
    // Nothing is repainted while the image is being read or when it is outside a document.
    if (doc == nullptr || m_reading)
        return;
    const std::vector<CDrawObj*> objects = doc->GetObjects();
    for (CDrawObj* obj : objects) {
        // The image itself is skipped even if it answers as a linked object.
        IRLinkedObject* linked = obj != this ? AsIRLinked(obj) : nullptr;
        // Only linked objects bound to this image's number are touched.
        if (linked == nullptr || linked->GetLinkedIRNumber() != m_nNumber)
            continue;
        obj->Invalidate();
        linked->OnLinkedImageChanged();
        obj->Invalidate();
    }
}

void CDrawIR::Remove()
{
    // Out of the document's list by now: what is bound to this number reads
    // no image when it is drawn next, and is drawn next in this turn.
    if (document != nullptr && !m_reading) {
        CollectDependents();
        for (IRImageDependent* d : m_dependents) {
            if (auto* obj = dynamic_cast<CDrawObj*>(d))
                obj->Invalidate();
        }
        RepaintLinkedObjects();
    }
    // The base removal runs last, after dependents have been collected and invalidated while the
    // document was still known.
    CDrawObj::Remove();
}

void CDrawIR::SetNumber(int number)
{
    m_nNumber = number;
    // Collects the dependents bound to the new number. Collecting only adds; it removes none.
    CollectDependents();
}

void CDrawIR::CollectDependents()
{
    // Uses the view's document when the object is not yet in one.
    const CDI_RptDoc* doc = document != nullptr ? document : (view != nullptr ? view->GetDocument() : nullptr);
    if (doc == nullptr)
        return;
    // Attaches each dependent that reports itself bound to m_nNumber. AddDependent makes repeated
    // walks harmless.
    for (CDrawObj* obj : doc->GetObjects()) {
        auto* dependent = dynamic_cast<IRImageDependent*>(obj);
        if (dependent != nullptr && dependent->IsBoundToImage(m_nNumber))
            AddDependent(dependent);
    }
}

// ---- analyses

int CDrawIR::NextAnalysisNumber(int category) const
{
    const std::size_t n = m_analyses.GetSize();
    // With more analyses than kMaxAnalyses, the used table would be too short, so numbering falls
    // back to 1.
    if (n > std::size_t(kMaxAnalyses))
        return 1;
    // Any category other than point, line or area gets 1.
    if (category != kCategoryPoint && category != kCategoryLine && category != kCategoryArea)
        return 1;
    // Index 0 stays unused. Numbers above kMaxAnalyses + 1 are not marked.
    std::array<bool, kMaxAnalyses + 2> used{};
    int inCategory = 0;
    for (const IRAnalysisItem& item : m_analyses) {
        if (!IRAnalysisItem::InCategory(item.kind, category))
            continue;
        if (item.number >= 1 && item.number <= kMaxAnalyses + 1)
            used[static_cast<std::size_t>(item.number)] = true;
        ++inCategory;
    }
    // The search runs up to n, the count of all analyses, not just this category. Numbers 1, 2 and
    // 4 among three analyses give 3. Numbers 1, 2 and 3 leave no gap, so the result is inCategory
    // + 1 = 4.
    for (std::size_t k = 1; k <= n; ++k) {
        if (!used[k])
            return static_cast<int>(k);
    }
    return inCategory + 1;
}

// Measures by kind after syncing the environment. An unknown kind returns before NoteChange, so
// only measured items mark the object changed.
void CDrawIR::MeasureAnalysis(IRAnalysisItem& item)
{
    SyncHolderEnvironment();
    switch (item.kind) {
    case kAnalysisPoint:
        // A point reads one temperature at the shape's left-top corner and stores it in maximum
        // only.
        m_image->GetPointTemp(item.shape.left, item.shape.top, item.emissivity, item.distance, item.background,
                             &item.maximum);
        break;
    case kAnalysisLine:
        m_image->MeasureLine(item);
        break;
    case kAnalysisEllipse:
        m_image->MeasureArea(item);
        break;
    case kAnalysisRect: {
        const IRShape& s = item.shape;
        // 64-bit arithmetic keeps the spans and w * h from overflowing for extreme coordinates.
        const std::int64_t w = std::abs(std::int64_t(s.right) - s.left);
        const std::int64_t h = std::abs(std::int64_t(s.bottom) - s.top);
        // Room for every pixel of the image: a rectangle inside it always
        // fits, a larger one is refused by the query.
        const std::int64_t room = std::int64_t(m_image->Width()) * m_image->Height();
        // A rectangle with more pixels than the image gets an empty buffer, and its count becomes
        // 0.
        std::vector<float> values(w * h <= room ? static_cast<std::size_t>(w * h) : 0);
        // count goes in holding the image's pixel count capped to int range. An empty buffer or a
        // query returning 0 makes it 0, so the loop reads nothing.
        int count = static_cast<int>(std::min<std::int64_t>(room, 0x7FFFFFFF));
        if (values.empty() || m_image->GetRectTemps(s.left, s.top, s.right, s.bottom, item.emissivity, item.distance,
                                                   item.background, values.data(), &count) == 0)
            count = 0;
        // With count 0, maximum and minimum keep kNoMaximum and kNoMinimum, and the average is 0.
        float max = IRAnalysisItem::kNoMaximum;
        float min = IRAnalysisItem::kNoMinimum;
        double sum = 0;
        // The values come column by column, h to a column.
        std::int32_t x = 0, y = 0;
        // Example for h = 3: values 0 to 2 are column x = 0, rows 0 to 2; value 3 resets y to 0
        // and moves to x = 1. The extreme positions are offsets within the rectangle.
        for (int i = 0; i < count; ++i, ++y) {
            if (y == h) {
                y = 0;
                ++x;
            }
            const float v = values[static_cast<std::size_t>(i)];
            if (v > max) {
                max = v;
                item.maxX = x;
                item.maxY = y;
            }
            if (v < min) {
                min = v;
                item.minX = x;
                item.minY = y;
            }
            sum += v;
        }
        item.maximum = max;
        item.minimum = min;
        item.average = count == 0 ? 0.0f : static_cast<float>(sum / count);
        break;
    }
    default:
        return;
    }
    NoteChange();
}

void CDrawIR::ComputeAnalysis(std::size_t index)
{
    // Out-of-range indices are ignored.
    if (index < m_analyses.GetSize())
        MeasureAnalysis(m_analyses[index]);
}

void CDrawIR::RecomputeAll()
{
    for (std::size_t i = 0; i < m_analyses.GetSize(); ++i)
        ComputeAnalysis(i);
    // NoteChange runs even when there are no analyses.
    NoteChange();
}

bool CDrawIR::GetAnalysisName(int kind, int number, QString& name) const
{
    // Returns the name of the first analysis matching both kind and number. Otherwise it returns
    // the document's no-analysis text and false.
    for (const IRAnalysisItem& item : m_analyses) {
        if (item.kind == kind && item.number == number) {
            name = item.Name();
            return true;
        }
    }
    name = Environment().LoadString(doc_string::kNoAnalysis);
    return false;
}

const IRAnalysisItem* CDrawIR::FindAnalysis(int number, bool area) const
{
    // area matches rectangles and ellipses, otherwise only lines; the first match is returned.
    for (const IRAnalysisItem& item : m_analyses) {
        const bool kindMatches =
            area ? (item.kind == kAnalysisRect || item.kind == kAnalysisEllipse) : item.kind == kAnalysisLine;
        if (kindMatches && item.number == number)
            return &item;
    }
    return nullptr;
}

bool CDrawIR::FindLine(int number, IRShape& shape, float& emissivity, float& distance, float& background,
                       QString& name) const
{
    const IRAnalysisItem* item = FindAnalysis(number, false);
    // On failure, name gets the no-analysis text and the other outputs stay untouched.
    if (item == nullptr) {
        name = Environment().LoadString(doc_string::kNoAnalysis);
        return false;
    }
    shape = item->shape;
    emissivity = item->emissivity;
    distance = item->distance;
    background = item->background;
    name = item->Name();
    return true;
}

bool CDrawIR::FindArea(int number, IRShape& shape, float& emissivity, float& distance, float& background, int& kind,
                       QString& name) const
{
    const IRAnalysisItem* item = FindAnalysis(number, true);
    // On failure every output, name included, stays untouched.
    if (item == nullptr)
        return false;
    shape = item->shape;
    emissivity = item->emissivity;
    distance = item->distance;
    background = item->background;
    kind = item->kind;
    name = item->Name();
    return true;
}

namespace {

// The statistic of the last analysis of that kind and number (a wanted
// rectangle also matches an ellipse); false when none matches.
bool ScanReference(const IRAnalysisArray& analyses, int kind, int number, int selector, double& value)
{
    bool found = false;
    for (const IRAnalysisItem& item : analyses) {
        const bool kindMatches = item.kind == kind || (kind == kAnalysisRect && item.kind == kAnalysisEllipse);
        if (!kindMatches || item.number != number)
            continue;
        // Selector 2 picks the minimum, 3 the average, and anything else the maximum. value is
        // left as passed when nothing matches.
        value = selector == 2 ? item.minimum : (selector == 3 ? item.average : item.maximum);
        found = true;
    }
    return found;
}

} // namespace

double CDrawIR::GetReferenceTemp(std::size_t index) const
{
    // Fixed references are in Celsius; statistics of an analysis are in the
    // display unit already and are not converted again (a second conversion
    // would give 1.8 x F + 32 in Fahrenheit). The image's reference analysis
    // gives the statistic its parameter page chose (maximum, minimum or
    // average).
    double value = 0;
    bool celsius = true;
    // The image-level choice is made first, and a per-analysis setting overrides it; at each level
    // a fixed reference wins over a reference analysis. If a reference analysis is wanted but none
    // matches, value stays as it was and is treated as Celsius.
    if (m_bUseRefTemp != 0) {
        value = m_fReference;
    } else if (m_bUseRefTarget != 0) {
        if (ScanReference(m_analyses, m_nRefKind, m_nRefNumber, m_nRefIndex, value))
            celsius = false;
    }
    if (index < m_analyses.GetSize()) {
        const IRAnalysisItem& item = m_analyses[index];
        if (item.ownReference != 0) {
            value = item.referenceTemp;
            celsius = true;
        } else if (item.refFromAnalysis != 0) {
            if (ScanReference(m_analyses, item.refKind, item.refNumber, item.refValue, value))
                celsius = false;
        }
    }
    // Example: a fixed reference of 20 in a Fahrenheit document gives 68, while a maximum of 68
    // taken from an analysis is returned as 68.
    return celsius ? CelsiusToUnitF32(value, Environment().TempUnit()) : value;
}

void CDrawIR::CopyAnalysesTo(IRAnalysisArray& target) const
{
    // Appends to target without clearing it first.
    for (const IRAnalysisItem& item : m_analyses)
        target.Add(item);
}

// ---- changing the analyses

void CDrawIR::AnalysesChanged(DrawView* v)
{
    // Every edit of the list ends here: mark the object changed, tell dependents and linked
    // objects, then repaint in the given view.
    NoteChange();
    NotifyDependents();
    InvalidateIn(v);
}

void CDrawIR::AddAnalysis(const IRAnalysisItem& item)
{
    m_analyses.Add(item);
    AnalysesChanged();
}

void CDrawIR::SetAnalysis(std::size_t index, const IRAnalysisItem& item)
{
    // Replacing is a modification, so an out-of-range index is ignored and nothing is notified.
    ModifyAnalysis(index, [&item](IRAnalysisItem& a) { a = item; });
}

void CDrawIR::ModifyAnalysis(std::size_t index, const std::function<void(IRAnalysisItem&)>& change)
{
    // An out-of-range index neither calls change nor notifies.
    if (index >= m_analyses.GetSize())
        return;
    change(m_analyses[index]);
    AnalysesChanged();
}

void CDrawIR::RemoveAnalysis(std::size_t index)
{
    const std::size_t n = m_analyses.GetSize();
    if (index >= n)
        return;
    // Shifts later items down one place before shrinking, keeping their order: removing index 1 of
    // A, B, C leaves A, C.
    for (std::size_t k = index; k + 1 < n; ++k)
        m_analyses[k] = m_analyses[k + 1];
    m_analyses.SetSize(n - 1);
    AnalysesChanged();
}

void CDrawIR::SetAnalyses(const IRAnalysisArray& analyses)
{
    // Replaces the whole list, not just changed items.
    m_analyses = analyses;
    AnalysesChanged();
}

// ---- undo

void CDrawIR::RefreshAfterUndo()
{
    if (!HasImage())
        return;
    // The range, the palette and then the isotherms (a palette clears the
    // bands), so that the picture is the one its colour bar shows. The
    // range keeps the grays it was drawn with.
    SyncHolderEnvironment();
    m_image->RestoreRange(DisplayHigh(), DisplayLow(), m_image->RangeGrayHigh(), m_image->RangeGrayLow());
    m_image->SetPalette(m_image->PaletteIndex());
    for (int i = 0; i < kIsotherms; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // A band that was on before undo read the object and is off now is cleared in the image
        // with zero temperatures, keeping its colour.
        if (m_isothermsBeforeRead[at].enabled != 0 && m_isotherms[at].enabled == 0)
            m_image->SetIsothermTemp(0, 0, 0, m_isotherms[at].color, i);
    }
    ApplyIsotherms();
    // Once the display is restored, the analyses are measured again and the picture rendered
    // before dependents hear of the change.
    RecomputeAll();
    Render();
    NotifyDependents();
}
