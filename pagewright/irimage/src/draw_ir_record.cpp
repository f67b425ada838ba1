// CDrawIR: the object's record and its diagnostic dump, and the record's
// six temperature limits by name.
#include "irimage/draw_ir.h"

#include "irimage/temperature_text.h"

#include "document/record_values.h"
#include "document/rpt_doc.h"
#include "document/unsavable_content.h"

#include "platform/archive_reader.h"
#include "platform/archive_writer.h"
#include "platform/open_refusal.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {


// Reads a little-endian 16-bit word at byte offset at, with no bounds check; the caller makes sure
// the bytes are there. Bytes 0x34 0x12 give 0x1234.
std::uint16_t ReadU16At(const QByteArray& b, long at)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + at;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reads a little-endian 32-bit value by folding the bytes from the last to the first, then
// reinterprets it as signed: four 0xFF bytes give -1. There is no bounds check, as above.
std::int32_t ReadI32At(const QByteArray& b, long at)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + at;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | p[i];
    return static_cast<std::int32_t>(v);
}

} // namespace

// ---- the temperature limits: the places of the record's six

float CDrawIR::HistogramHigh() const { return m_fLimits[0]; }
// m_fLimits holds three high/low pairs: 0 and 1 for the histogram, 2 and 3 for the opened range, 4
// and 5 for the display range.
float CDrawIR::HistogramLow() const { return m_fLimits[1]; }
float CDrawIR::OpenedHigh() const { return m_fLimits[2]; }
float CDrawIR::OpenedLow() const { return m_fLimits[3]; }
float CDrawIR::DisplayHigh() const { return m_fLimits[4]; }
float CDrawIR::DisplayLow() const { return m_fLimits[5]; }

// Only the opened pair changes; the other four limits stay as they are.
void CDrawIR::SetOpenedRange(float high, float low)
{
    m_fLimits[2] = high;
    m_fLimits[3] = low;
}

void CDrawIR::SetDisplayRange(float high, float low)
{
    m_fLimits[4] = high;
    m_fLimits[5] = low;
}

// Inside an undo snapshot the document shares the bytes and only a 64-bit handle is written;
// otherwise the bytes are written whole. ReadFileBytes must run in the same mode to read them
// back.
void CDrawIR::WriteFileBytes(platform::ArchiveWriter& ar, const QByteArray& bytes) const
{
    auto* doc = ar.documentAs<CDI_RptDoc>();
    if (doc != nullptr && doc->InSnapshot())
        ar.writeU64(doc->ShareSnapshotBytes(bytes));
    else
        ar.writeBytes(bytes);
}

// Reads what WriteFileBytes wrote. A shared snapshot block whose size differs from length fails
// with BadIndex. An inline length larger than what remains in the archive fails with BadCount
// before anything is read.
QByteArray CDrawIR::ReadFileBytes(platform::ArchiveReader& ar, std::uint32_t length)
{
    auto* doc = ar.documentAs<CDI_RptDoc>();
    if (doc != nullptr && doc->InSnapshot()) {
        QByteArray bytes = doc->SharedSnapshotBytes(ar.readU64());
        if (static_cast<std::uint64_t>(bytes.size()) != length)
            ar.fail(platform::ArchiveErrorCode::BadIndex);
        return bytes;
    }
    if (length > ar.remaining())
        ar.fail(platform::ArchiveErrorCode::BadCount);
    return ar.readBytes(length);
}

// Writes the record in the exact order ReadRecord reads it: the base object, then the image with
// its file bytes, the record version byte and the fields. Any change here must be matched there.
void CDrawIR::Serialize(platform::ArchiveWriter& ar) const
{
    CDrawObj::Serialize(ar);
    m_image->Serialize(ar, [this](platform::ArchiveWriter& w, const QByteArray& b) { WriteFileBytes(w, b); });
    ar.writeU8(kRecordVersion);
    ar.writeF32(m_fScaleX);
    ar.writeF32(m_fScaleY);
    // The display pair (4, 5) is written before the opened pair (2, 3), and ReadRecord reads them
    // back in that order.
    ar.writeF32(m_fLimits[4]);
    ar.writeF32(m_fLimits[5]);
    ar.writeF32(m_fLimits[2]);
    ar.writeF32(m_fLimits[3]);
    ar.writeI32(m_nNumber);
    ar.writeU32(m_timeCreated);
    ar.writeString(m_strFileName);
    ar.writeString(m_strFolder);
    ar.writeF32(m_fFileMin);
    ar.writeF32(m_fFileMax);
    for (const QString& info : m_strInfo)
        ar.writeString(info);
    ar.writeU32(m_clrScaleText);
    ar.writeF32(m_fEmissivity);
    ar.writeF32(m_fDistance);
    ar.writeF32(m_fAmbient);
    ar.writeF32(m_fBackground);
    ar.writeF32(m_fReference);
    ar.writeF32(m_fHumidity);
    ar.writeString(m_strObjectType);
    // ReadRecord reads these reference settings only for versions above 4.
    ar.writeI32(m_bUseRefTarget);
    ar.writeI32(m_bUseRefTemp);
    ar.writeI32(m_nRefKind);
    ar.writeI32(m_nRefNumber);
    ar.writeI32(m_nRefIndex);
    // Every isotherm is written; for versions 5 and below ReadRecord reads only two.
    for (const IRIsotherm& iso : m_isotherms) {
        ar.writeU32(iso.enabled);
        ar.writeF32(iso.centre);
        ar.writeF32(iso.width);
        ar.writeU32(iso.color);
    }
    ar.writeU32(m_bShowBar);
    ar.writeU32(m_bShowMarks);
    ar.writeU32(m_bLiveUpdate);
    // The entry count, current index and sort mode come before the entries, and ReadEntries checks
    // the count against what remains.
    ar.writeI32(static_cast<std::int32_t>(m_files.size()));
    ar.writeI32(m_nFileIndex);
    ar.writeI32(m_nSortMode);
    const auto* doc = ar.documentAs<CDI_RptDoc>();
    const bool snapshot = doc != nullptr && doc->InSnapshot();
    for (const IRFileEntry& listed : m_files) {
        // A listed file not read yet is read for the report, which stores
        // every file's bytes, and the list goes on holding none of them; an
        // undo snapshot keeps it as it is listed (its size alone).
        IRFileEntry read;
        // The read copy replaces the listed entry only for this write. When the file cannot be
        // read, the save is refused with a text naming the path and the cause.
        if (listed.Unread() && !snapshot) {
            read = listed;
            if (!ReadListedFile(read))
                throw UnsavableContent(
                    platform::OpenRefusalText(platform::OpenFailureCause(listed.path), listed.path));
        }
        const IRFileEntry& e = listed.Unread() && !snapshot ? read : listed;
        ar.writeString(e.key);
        ar.writeString(e.path);
        // For an unread entry kept in a snapshot, ReadEntries turns an empty shared block back
        // into a listed size taken from this length.
        ar.writeU32(e.Length());
        ar.writeU32(e.time);
        WriteFileBytes(ar, e.bytes);
        ar.writeU16(e.emissivity);
        ar.writeI32(e.ambient);
        ar.writeU16(e.distance);
        ar.writeU16(e.humidity);
        ar.writeI32(e.reference);
        ar.writeF32(e.rangeUpper);
        ar.writeF32(e.rangeLower);
        ar.writeF32(e.atmosphere);
        ar.writeF32(e.atmosphereCopy);
    }
    // The environment's current unit is stored; reading a report hands it back to the document.
    ar.writeU32(static_cast<std::uint32_t>(Environment().TempUnit()));
    ar.writeI32(m_image->PaletteIndex());
    ar.writeU32(m_bInverted);
    ar.writeF32(m_fTransmittance);
    m_analyses.Serialize(ar);
}

void CDrawIR::Serialize(platform::ArchiveReader& ar)
{
    // Sets m_reading for the whole read and clears it on return, including when reading leaves by
    // an exception.
    struct Reading {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
    } reading(m_reading);
    // The isotherms are kept as they stood before this read, since ReadRecord may reset all of
    // them.
    m_isothermsBeforeRead = m_isotherms;
    CDrawObj::Serialize(ar);
    ReadRecord(ar);
}

void CDrawIR::ReadRecord(platform::ArchiveReader& ar)
{
    // The holder's environment is synced before anything from the archive is applied.
    SyncHolderEnvironment();
    auto* doc = ar.documentAs<CDI_RptDoc>();
    // An archive without a document reads as a current report.
    const float version = doc != nullptr ? doc->GetVersion() : CDI_RptDoc::kProgVersion;

    std::optional<std::size_t> shownAt;
    // Outside snapshots, the archive position of the image's file bytes is noted. ReadEntries can
    // then recognise the same bytes in the list and share them.
    m_image->Serialize(ar, [&](platform::ArchiveReader& r, std::uint32_t n) {
        if (doc == nullptr || !doc->InSnapshot())
            shownAt = r.position();
        return ReadFileBytes(r, n);
    });
    // The display grays the snapshot was drawn with (see RestoreRange).
    const int shownGrayHigh = m_image->RangeGrayHigh();
    const int shownGrayLow = m_image->RangeGrayLow();
    // The record byte gates fields apart from the document version. Above 1 the opened pair is
    // stored, and above 2 the entries' atmosphere pair is stored too.
    const int record = ar.readU8();
    // Scales turn picture points into page points: held to their range.
    // Temperatures and parameters are kept as they stand (the camera library
    // may give non-finite ones for a damaged camera file, and they are saved
    // so); what draws them checks them.
    m_fScaleX = record_values::ReadScale(ar);
    m_fScaleY = record_values::ReadScale(ar);
    const float displayHigh = ar.readF32();
    const float displayLow = ar.readF32();
    // These stay zero when the record has no opened pair, and are then never applied.
    float openHigh = 0, openLow = 0;
    if (record > 1) {
        openHigh = ar.readF32();
        openLow = ar.readF32();
    }
    m_nNumber = ar.readI32();
    m_timeCreated = ar.readU32();
    m_strFileName = ar.readString();
    m_strFolder = ar.readString();
    m_fFileMin = ar.readF32();
    m_fFileMax = ar.readF32();
    for (QString& info : m_strInfo)
        info = ar.readString();
    m_clrScaleText = ar.readU32();
    m_fEmissivity = ar.readF32();
    m_fDistance = ar.readF32();
    m_fAmbient = ar.readF32();
    m_fBackground = ar.readF32();
    m_fReference = ar.readF32();
    m_fHumidity = ar.readF32();
    m_strObjectType = ar.readString();
    // At version 4 and below the object keeps its current reference settings.
    if (version > 4.0f) {
        m_bUseRefTarget = ar.readI32();
        m_bUseRefTemp = ar.readI32();
        m_nRefKind = ar.readI32();
        m_nRefNumber = ar.readI32();
        m_nRefIndex = ar.readI32();
    }
    // Versions 5 and below stored two isotherms. All of them are first reset to zero with their
    // default colours, and the first two are then read over them.
    int isotherms = kIsotherms;
    if (version <= 5.0f) {
        isotherms = 2;
        for (int i = 0; i < kIsotherms; ++i)
            m_isotherms[static_cast<std::size_t>(i)] = IRIsotherm{0, 0, 0, kIsoDefaultColors[static_cast<std::size_t>(i)]};
    }
    for (int i = 0; i < isotherms; ++i) {
        IRIsotherm& iso = m_isotherms[static_cast<std::size_t>(i)];
        iso.enabled = ar.readU32();
        iso.centre = ar.readF32();
        iso.width = ar.readF32();
        iso.color = ar.readU32();
    }
    // Above version 0 the show flags and the file list are stored, and ReadEntries reads the list.
    if (version > 0.0f) {
        m_bShowBar = ar.readU32();
        m_bShowMarks = ar.readU32();
        m_bLiveUpdate = ar.readU32();
        ReadEntries(ar, version, record, shownAt);
    } else {
        // No list stored: the loaded image is its one entry.
        m_bShowBar = m_bShowMarks = m_bLiveUpdate = 1;
        m_bListFlag = 1;
        m_nSortMode = 2;
        m_nFileIndex = 0;
        m_files.clear();
        IRFileEntry e;
        e.path = m_strFolder + m_strFileName;
        e.key = m_strFileName;
        e.bytes = m_image->FileCopy();
        e.time = m_timeCreated;
        e.emissivity = HundredthsOf<std::uint16_t>(m_fEmissivity);
        e.distance = TruncateTo<std::uint16_t>(double(m_fDistance));
        e.ambient = HundredthsOf<std::int32_t>(m_fAmbient);
        e.humidity = HundredthsOf<std::uint16_t>(m_fHumidity);
        // The entry is built from the object's own scene values, and its reference copies the
        // ambient.
        e.reference = e.ambient;
        m_files.push_back(std::move(e));
    }
    int unit = 0, palette = 0;
    std::uint32_t inverted = 0;
    m_fTransmittance = 1.0f;
    // At version 1 and below none of these are stored, so unit 0, palette 0, no inversion and
    // transmittance 1 stand.
    if (version > 1.0f) {
        unit = static_cast<int>(ar.readU32());
        palette = ar.readI32();
        inverted = ar.readU32();
        m_fTransmittance = ar.readF32();
    }
    // Before version 4 the analyses were stored as old items. Each is converted with the ambient
    // and background just read, and the old list is emptied afterwards.
    if (version >= 4.0f) {
        m_analyses.Serialize(ar);
    } else {
        m_oldItems.Serialize(ar);
        m_analyses.RemoveAll();
        for (const IROldAnalysisItem& old : m_oldItems)
            m_analyses.Add(ConvertOldAnalysis(old, m_fAmbient, m_fBackground));
        m_oldItems.RemoveAll();
    }

    // The object without a file stores its humidity in per cent; nonsense
    // beyond 100 per cent (or below 0) is held to the scale, so that reading
    // a written record gives the same value.
    if (m_fHumidity > 1.0f)
        m_fHumidity *= 0.01f;
    // For example, 45 becomes 0.45, and 150 becomes 1.5 and is held to 1. A negative value becomes
    // 0, and exactly 1.0 is taken as a fraction.
    m_fHumidity = std::clamp(m_fHumidity, 0.0f, 1.0f);
    // The image gets its scene values only after humidity has been normalised.
    m_image->SetAmbient(m_fAmbient);
    m_image->SetEmissivity(m_fEmissivity);
    m_image->SetDistance(m_fDistance);
    m_image->SetHumidity(m_fHumidity);
    m_image->SetAtmosphere(m_fBackground);
    m_bInverted = inverted;
    m_image->SetInvert(static_cast<int>(inverted));
    // A report read sets the program's unit; an undo step does not.
    if (doc == nullptr)
        Environment().SetTempUnit(unit);
    else if (!doc->InSnapshot())
        doc->TakeUnitOfRead(unit);
    // The previous sort mode starts out equal to the one just read.
    m_nPrevSortMode = m_nSortMode;

    // The picture is set to empty bytes before any rendering below.
    m_picture.Set(QByteArray());
    // With an open image, the image's own limits fill the histogram and opened places. The stored
    // display pair then replaces 4 and 5, and for records above 1 the stored opened pair replaces
    // 2 and 3.
    if (!m_image->FileCopy().isEmpty() && m_image->IsOpen()) {
        SetPalette(palette);
        m_image->GetTempLimits(&m_fLimits[0], &m_fLimits[1], &m_fLimits[2], &m_fLimits[3]);
        m_fLimits[4] = displayHigh;
        m_fLimits[5] = displayLow;
        if (record > 1) {
            m_fLimits[2] = openHigh;
            m_fLimits[3] = openLow;
        }
        // The image gives its range in hundredths, and the division happens before the conversion
        // to float.
        m_fFileLow = float(m_image->RangeLow100() / 100);
        m_fFileHigh = float(m_image->RangeHigh100() / 100);
        // The field texts bound their temperatures by the same camera range
        // as when the file was opened.
        m_fCameraLow = m_fFileLow;
        m_fCameraHigh = m_fFileHigh;
        // An undo step shows the picture as it was drawn; a report read
        // converts its range anew.
        if (doc != nullptr && doc->InSnapshot())
            m_image->RestoreRange(m_fLimits[4], m_fLimits[5], shownGrayHigh, shownGrayLow);
        else
            m_image->SetRangeTemps(m_fLimits[4], m_fLimits[5]);
        ApplyIsotherms();
        // A bitmap is still allocated when rendering fails.
        if (!Render())
            AllocateDib();
        m_nHolderFlag = static_cast<std::uint32_t>(m_image->Filter3x3());
    } else {
        m_fLimits[4] = displayHigh;
        m_fLimits[5] = displayLow;
        if (record > 1) {
            m_fLimits[2] = openHigh;
            m_fLimits[3] = openLow;
        }
    }
    NoteChange();
}

// Reads the file list Serialize wrote: the count, current index and sort mode, then each entry
// with fields gated by version and record. m_files is replaced only after every entry has been
// read.
void CDrawIR::ReadEntries(platform::ArchiveReader& ar, float version, int record, std::optional<std::size_t> shownAt)
{
    const std::int32_t count = ar.readI32();
    const std::int32_t index = ar.readI32();
    const std::int32_t sort = ar.readI32();
    // Each entry takes at least its two string lengths, length and time.
    if (count < 0 || count > kMaxFileEntries || std::uint64_t(count) * 10 > ar.remaining())
        ar.fail(platform::ArchiveErrorCode::BadCount);
    std::vector<IRFileEntry> files;
    files.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        IRFileEntry e;
        e.key = ar.readString();
        e.path = ar.readString();
        const std::uint32_t length = ar.readU32();
        e.time = ar.readU32();
        // The entry of the shown file holds the bytes the holder read just
        // before: it shares them instead of keeping a second copy. The two
        // are compared where the archive has them, so that the holder's
        // copy is not read through for it.
        const QByteArray& shown = m_image->FileCopy();
        const auto* doc = ar.documentAs<CDI_RptDoc>();
        if (shownAt && length == std::uint64_t(shown.size()) && (doc == nullptr || !doc->InSnapshot()) &&
            ar.skipBytesEqualToEarlier(*shownAt, length)) {
            // The entry holds the same QByteArray as the image.
            e.bytes = shown;
        } else if (doc != nullptr && doc->InSnapshot()) {
            // A snapshot keeps a listed file not read yet as its size alone.
            e.bytes = doc->SharedSnapshotBytes(ar.readU64());
            // Empty shared bytes mark a listed file not read yet. Otherwise the size must equal
            // the stored length, or the read fails with BadIndex.
            if (e.bytes.isEmpty())
                e.listedSize = length;
            else if (std::uint64_t(e.bytes.size()) != length)
                ar.fail(platform::ArchiveErrorCode::BadIndex);
        } else {
            e.bytes = ReadFileBytes(ar, length);
        }
        // Version 1 and below stored no parameters per entry, so they are taken from the file
        // bytes.
        if (version > 1.0f) {
            e.emissivity = ar.readU16();
            e.ambient = ar.readI32();
            e.distance = ar.readU16();
            e.humidity = ar.readU16();
            e.reference = ar.readI32();
        } else {
            // The words of the file's own parameter block, when the whole
            // block lies inside the bytes.
            const long at = ParamBlockOffsetForOldEntry(e.bytes);
            // The block needs 428 bytes from its offset. Otherwise the four fields keep their
            // defaults, while the reference still copies the ambient.
            if (at + 428 <= e.bytes.size()) {
                e.emissivity = ReadU16At(e.bytes, at + 340);
                e.distance = ReadU16At(e.bytes, at + 44);
                e.ambient = ReadI32At(e.bytes, at + 40);
                e.humidity = ReadU16At(e.bytes, at + 46);
            }
            e.reference = e.ambient;
        }
        // Ranges are stored only above version 2; older entries keep their defaults.
        if (version > 2.0f) {
            e.rangeUpper = ar.readF32();
            e.rangeLower = ar.readF32();
        }
        if (version > 3.0f || record > 2) {
            e.atmosphere = ar.readF32();
            e.atmosphereCopy = ar.readF32();
        } else {
            // Without a stored pair, both atmosphere values come from the ambient in hundredths:
            // 2150 gives 21.5.
            e.atmosphere = e.atmosphereCopy = float(e.ambient * 0.01);
        }
        files.push_back(std::move(e));
    }
    m_files = std::move(files);
    // An index outside the list falls back to 0, so index 5 with 3 entries gives 0, as does any
    // index when there are no entries.
    m_nFileIndex = index >= 0 && index < count ? index : 0;
    m_nSortMode = sort;
}

// Writes a JSON dump of the object for diagnostics: the base object first, then scene values,
// limits, flags, isotherms, file entries and analysis results.
void CDrawIR::Dump(QJsonObject& out) const
{
    CDrawObj::Dump(out);
    out[QStringLiteral("number")] = m_nNumber;
    out[QStringLiteral("hasImage")] = HasImage();
    out[QStringLiteral("imageBytes")] = static_cast<qint64>(m_image->FileLength());
    out[QStringLiteral("imageSize")] = QJsonArray{m_image->Width(), m_image->Height()};
    out[QStringLiteral("fileName")] = m_strFileName;
    out[QStringLiteral("folder")] = m_strFolder;
    out[QStringLiteral("time")] = static_cast<qint64>(m_timeCreated);
    out[QStringLiteral("info")] = QJsonArray{m_strInfo[0], m_strInfo[1], m_strInfo[2], m_strInfo[3]};
    out[QStringLiteral("scene")] = QJsonObject{{QStringLiteral("emissivity"), double(m_fEmissivity)},
                                               {QStringLiteral("distance"), double(m_fDistance)},
                                               {QStringLiteral("ambient"), double(m_fAmbient)},
                                               {QStringLiteral("background"), double(m_fBackground)},
                                               {QStringLiteral("reference"), double(m_fReference)},
                                               {QStringLiteral("humidity"), double(m_fHumidity)},
                                               {QStringLiteral("transmittance"), double(m_fTransmittance)}};
    QJsonArray limits;
    // Limits appear in storage order 0 to 5 (the histogram, opened and display pairs), unlike
    // their order in the record.
    for (float f : m_fLimits)
        limits.append(double(f));
    out[QStringLiteral("limits")] = limits;
    out[QStringLiteral("fileRange")] = QJsonArray{double(m_fFileMin), double(m_fFileMax)};
    out[QStringLiteral("palette")] = m_image->PaletteIndex();
    out[QStringLiteral("inverted")] = static_cast<qint64>(m_bInverted);
    out[QStringLiteral("showFlags")] = QJsonArray{static_cast<qint64>(m_bShowBar), static_cast<qint64>(m_bShowMarks),
                                                  static_cast<qint64>(m_bLiveUpdate)};
    out[QStringLiteral("reference")] = QJsonArray{m_bUseRefTarget, m_bUseRefTemp, m_nRefKind, m_nRefNumber, m_nRefIndex};
    QJsonArray isotherms;
    for (const IRIsotherm& iso : m_isotherms)
        isotherms.append(QJsonArray{static_cast<qint64>(iso.enabled), double(iso.centre), double(iso.width),
                                    static_cast<qint64>(iso.color)});
    out[QStringLiteral("isotherms")] = isotherms;
    QJsonArray files;
    // Each entry gives its length, not its bytes.
    for (const IRFileEntry& e : m_files)
        files.append(QJsonObject{{QStringLiteral("key"), e.key},
                                 {QStringLiteral("path"), e.path},
                                 {QStringLiteral("length"), static_cast<qint64>(e.Length())},
                                 {QStringLiteral("time"), static_cast<qint64>(e.time)},
                                 {QStringLiteral("emissivity"), e.emissivity},
                                 {QStringLiteral("ambient"), e.ambient},
                                 {QStringLiteral("distance"), e.distance},
                                 {QStringLiteral("humidity"), e.humidity},
                                 {QStringLiteral("reference"), e.reference},
                                 {QStringLiteral("range"), QJsonArray{double(e.rangeUpper), double(e.rangeLower)}},
                                 {QStringLiteral("atmosphere"), double(e.atmosphere)}});
    out[QStringLiteral("files")] = files;
    out[QStringLiteral("fileIndex")] = m_nFileIndex;
    out[QStringLiteral("sortMode")] = m_nSortMode;
    QJsonArray analyses;
    // Each analysis gives its number, name, kind, shape rectangle, and its maximum, minimum and
    // average.
    for (const IRAnalysisItem& a : m_analyses)
        analyses.append(QJsonObject{{QStringLiteral("number"), a.number},
                                    {QStringLiteral("name"), a.Name()},
                                    {QStringLiteral("kind"), a.kind},
                                    {QStringLiteral("shape"), QJsonArray{a.shape.left, a.shape.top, a.shape.right,
                                                                         a.shape.bottom}},
                                    {QStringLiteral("max"), double(a.maximum)},
                                    {QStringLiteral("min"), double(a.minimum)},
                                    {QStringLiteral("average"), double(a.average)}});
    out[QStringLiteral("analyses")] = analyses;
}
