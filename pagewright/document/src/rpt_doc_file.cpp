// CDI_RptDoc: the report file (Contents archive in a compound file with the
// summary stream), new, open, save, save as template.
#include "document/rpt_doc.h"

#include "document/draw_obj.h"
#include "document/draw_view.h"
#include "rpt_doc_contents.h"

#include "document/record_values.h"
#include "document/unsavable_content.h"
#include "platform/file_names.h"
#include "platform/archive_reader.h"
#include "platform/archive_writer.h"
#include "platform/codepage.h"
#include "platform/compound_file.h"
#include "platform/dialog_folder.h"
#include "platform/ini_file.h"
#include "platform/picture_refusal.h"
#include "platform/regular_file.h"
#include "platform/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

const QString kContentsStream = QStringLiteral("Contents");
// The logo the user chose: the picture's record (u32 length, then a whole
// BMP or JPEG file). Readers that know only Contents and the summary pass it
// by.
const QString kLogoStream = QStringLiteral("Logo");

// A report refused for a reason of its own (not an archive fault).
class ContentsRefused : public std::runtime_error {
public:
    explicit ContentsRefused(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace

// ---- the Contents archive

void CDI_RptDoc::Serialize(platform::ArchiveWriter& ar)
{
    ar.writeU32(static_cast<std::uint32_t>(m_nPages));
    if (m_fVersion < m_fProgVersion)
        m_fVersion = m_fProgVersion;
    ar.writeF32(m_fVersion);
    ar.writeU32(m_crBack);
    ar.writeI32(m_sizePage.width());
    ar.writeI32(m_sizePage.height());
    ar.writeU32(m_bLocked);
    ar.writeU32(m_bShowNumbers);
    ar.writeObjectList(m_objects);
    ar.writeCount(static_cast<std::uint32_t>(m_pages.size()));
    for (const PageTitleRecord& r : m_pages)
        ar.writeBytes(QByteArrayView(r.bytes.data(), PageTitleRecord::kSize));
}

QByteArray CDI_RptDoc::StoreContents()
{
    platform::ArchiveWriter ar(this);
    Serialize(ar);
    return ar.takeData();
}

void CDI_RptDoc::ReadContentsHeader(platform::ArchiveReader& ar, Contents& c) const
{
    c.pages = ar.readU32();
    if (c.pages == 0 || c.pages > static_cast<std::uint32_t>(kMaxPages))
        throw ContentsRefused(m_env->LoadString(doc_string::kBadFormat));
    c.version = ar.readF32();
    if (!std::isfinite(c.version) || c.version < 0.0f)
        throw ContentsRefused(m_env->LoadString(doc_string::kBadFormat));
    if (c.version > kProgVersion)
        throw ContentsRefused(m_env->LoadString(doc_string::kNewerVersion).arg(double(c.version)));
    c.back = ar.readU32();
    const int width = record_values::ReadCoordinate(ar);
    const int height = record_values::ReadCoordinate(ar);
    c.size = QSize(width, height);
    c.locked = ar.readU32();
    if (c.version > 3.0f)
        c.showNumbers = ar.readU32();
}

void CDI_RptDoc::RefuseEmptyEntry() const
{
    throw ContentsRefused(m_env->LoadString(doc_string::kBadFormat));
}

void CDI_RptDoc::ReadPageRecords(platform::ArchiveReader& ar, Contents& c)
{
    const std::uint32_t count = ar.readCount(PageTitleRecord::kSize);
    c.records.resize(count);
    for (PageTitleRecord& r : c.records) {
        ar.readBytes(r.bytes.data(), PageTitleRecord::kSize);
        if (std::memchr(r.bytes.data(), 0, PageTitleRecord::kMaxTitleBytes + 1) == nullptr) {
            // No NUL: the title ends at byte 40, or before a character
            // that byte 40 would split.
            const auto keep = platform::gbkFitLength(QByteArrayView(r.bytes.data(), PageTitleRecord::kSize),
                                                     PageTitleRecord::kMaxTitleBytes);
            r.bytes[keep] = 0;
        }
    }
}

void CDI_RptDoc::Serialize(platform::ArchiveReader& ar)
{
    Contents c;
    ReadContentsHeader(ar, c);
    // Objects consult the document's version while they are read.
    const float oldVersion = m_fVersion;
    m_fVersion = c.version;
    try {
        c.objects = ar.readObjectList<CDrawObj>();
        for (const std::unique_ptr<CDrawObj>& obj : c.objects) {
            if (obj == nullptr) // a list of objects holds no empty entries
                RefuseEmptyEntry();
        }
        ReadPageRecords(ar, c);
    } catch (...) {
        m_fVersion = oldVersion;
        throw;
    }
    AdoptContents(std::move(c));
}

void CDI_RptDoc::TakeUnitOfRead(int unit)
{
    if (!m_onWindowThread) {
        m_env->SetTempUnit(unit);
        return;
    }
    // Only a change goes to the window's thread: the unit is read there
    // alone, and images read before this one are measured anew there.
    if ((unit < 0 || unit > 2 ? 0 : unit) != m_env->TempUnit())
        m_onWindowThread([this, unit] { m_env->SetTempUnit(unit); });
}

void CDI_RptDoc::AdoptContents(Contents&& c)
{
    DeleteAllObjects();
    m_nPages = static_cast<int>(c.pages);
    m_fVersion = c.version;
    m_crBack = c.back;
    m_sizePage = c.size;
    m_bLocked = c.locked;
    m_bShowNumbers = c.showNumbers;
    m_objects.reserve(c.objects.size());
    for (std::unique_ptr<CDrawObj>& obj : c.objects) {
        obj->SetDocument(this);
        obj->SetView(m_pView);
        m_objects.push_back(obj.release());
    }
    MoveArrowsToTail(m_objects);
    m_pages = std::move(c.records);
    m_nCurPage = 0;
    FitPageRecords();
    m_env->SetLockIndicator(m_bLocked != 0);
    if (m_pView != nullptr) {
        m_pView->SetPageSize(m_sizePage.width(), m_sizePage.height());
        m_pView->RebuildIRObjects();
    }
}

QString CDI_RptDoc::MessageForArchiveError(int code) const
{
    switch (static_cast<platform::ArchiveErrorCode>(code)) {
    case platform::ArchiveErrorCode::BadClass:
    case platform::ArchiveErrorCode::BadSchema:
        return m_env->LoadString(doc_string::kUnknownObject);
    default:
        return m_env->LoadString(doc_string::kBadFormat);
    }
}

bool CDI_RptDoc::LoadContents(QByteArrayView bytes, QString* error)
{
    return ReadContentsCatching(
        [&] {
            platform::ArchiveReader ar(bytes, m_registry->ArchiveRegistry(), this);
            Serialize(ar);
        },
        error);
}

bool CDI_RptDoc::LoadContents(platform::Stream& stream, QString* error)
{
    return ReadContentsCatching(
        [&] {
            platform::ArchiveReader ar(stream, m_registry->ArchiveRegistry(), this);
            Serialize(ar);
        },
        error);
}

bool CDI_RptDoc::ReadContentsCatching(const std::function<void()>& read, QString* error)
{
    try {
        read();
        return true;
    } catch (const RecordRefused& e) {
        if (error != nullptr)
            *error = m_env->LoadString(e.StringId());
    } catch (const platform::ArchiveError& e) {
        if (error != nullptr)
            *error = MessageForArchiveError(static_cast<int>(e.code()));
    } catch (const ContentsRefused& e) {
        if (error != nullptr)
            *error = e.message();
    }
    return false;
}

// ---- files

void CDI_RptDoc::ReportOpenFailure(const QString& path, const QString& reason)
{
    m_lastError = m_env->LoadString(doc_string::kOpenFailed).arg(QDir::toNativeSeparators(platform::ShownFileName(path)), reason);
    if (m_quietOpen)
        return;
    m_env->MessageBox(m_lastError, DocumentEnvironment::kOk | DocumentEnvironment::kIconExclamation,
                      doc_string::kOpenFailed);
}

std::unique_ptr<platform::Stream> CDI_RptDoc::OpenReportContents(const QString& path,
                                                                 std::unique_ptr<platform::Storage>& root,
                                                                 QString* error) const
{
    platform::OpenRefusal why = platform::OpenRefusal::None;
    root = platform::openCompoundFile(path, error, &why);
    if (root == nullptr) {
        // A file that is no compound file is no report, whatever the
        // container library called it.
        if (why == platform::OpenRefusal::Damaged || error->isEmpty())
            *error = m_env->LoadString(doc_string::kBadFormat);
        return nullptr;
    }
    // The archive is read from its stream as it goes: a report of many
    // camera files is never held twice.
    std::unique_ptr<platform::Stream> contents = root->openStream(kContentsStream);
    if (contents == nullptr || contents->size() > kMaxContentsBytes) {
        *error = m_env->LoadString(doc_string::kBadFormat);
        return nullptr;
    }
    return contents;
}

bool CDI_RptDoc::ReadReport(const QString& path, platform::CSummaryInfo& summary)
{
    const QString error = ReadReportQuietly(path, summary);
    if (error.isEmpty())
        return true;
    ReportOpenFailure(path, error);
    return false;
}

QString CDI_RptDoc::ReadReportQuietly(const QString& path, platform::CSummaryInfo& summary)
{
    m_lastError.clear();
    QString error;
    std::unique_ptr<platform::Storage> root;
    const std::unique_ptr<platform::Stream> contents = OpenReportContents(path, root, &error);
    if (contents == nullptr)
        return error;
    if (!LoadContents(*contents, &error))
        return error.isEmpty() ? m_env->LoadString(doc_string::kBadFormat) : error;
    summary.ReadFromStorage(*root); // a missing or damaged summary keeps the one made for the open
    ReadOwnLogo(*root);
    ResetUndoHistory();
    SetModifiedFlag(false);
    return {};
}

bool CDI_RptDoc::OnOpenDocument(const QString& path)
{
    auto summary = std::make_unique<platform::CSummaryInfo>();
    summary->StartEditClock();
    if (!ReadReport(path, *summary))
        return false;
    m_diskStamp = platform::FileStamp::Of(path);
    m_pSummInfo = std::move(summary);
    // A report without a logo of its own shows the program's, as when it was
    // made.
    if (!m_bOwnLogo)
        LoadProgramLogo();
    return true;
}

bool CDI_RptDoc::OnSaveDocument(const QString& path)
{
    WaitForWork();
    m_lastError.clear();
    m_bTemplate = path.toLower().endsWith(QStringLiteral(".rpm")) ? 1 : 0;
    platform::CSummaryInfo& s = *m_pSummInfo;
    s.RecordSaveDate();
    s.IncrRevNum();
    s.SetLastAuthor(s.GetAuthor());
    s.AddCountToEditTime();
    QString error;
    if (!WriteReportFile(path, &error, true)) {
        m_lastError = m_env->LoadString(doc_string::kSaveFailed).arg(QDir::toNativeSeparators(platform::ShownFileName(path)), error);
        m_env->MessageBox(m_lastError, DocumentEnvironment::kOk | DocumentEnvironment::kIconExclamation,
                          doc_string::kSaveFailed);
        return false;
    }
    SetModifiedFlag(false);
    if (!m_pathName.isEmpty() && QFileInfo(path) == QFileInfo(m_pathName))
        m_diskStamp = platform::FileStamp::Of(path);
    DropRecoveryCopy();
    return true;
}

void CDI_RptDoc::DropRecoveryCopy()
{
    if (const auto drop = std::exchange(m_dropRecoveryCopy, {}))
        drop();
}

bool CDI_RptDoc::WriteReportFile(const QString& path, QString* error, bool aside)
{
    WaitForWork();
    if (!aside)
        return WriteReportFileNow(path, error);
    // Work that fails on its thread (out of memory) has written nothing.
    bool written = false;
    QString reason;
    RunAside([&] { written = WriteReportFileNow(path, &reason); });
    if (!written && error != nullptr)
        *error = reason;
    return written;
}

bool CDI_RptDoc::WriteReportFileNow(const QString& path, QString* error)
{
    // The Contents archive goes into the file as it is written: a report of
    // many camera files is never held whole in memory. The summary follows.
    const platform::StreamedStream contents{kContentsStream, [this](const platform::StreamedStream::Write& write,
                                                                    QString* reason) {
        try {
            platform::ArchiveWriter ar(this);
            ar.setSink(write);
            Serialize(ar);
            return ar.finish();
        } catch (const platform::ArchiveError& e) {
            *reason = QString::fromLatin1(platform::archiveErrorText(e.code()));
            return false;
        } catch (const UnsavableContent& e) {
            *reason = e.Text();
            return false;
        }
    }};
    platform::MemoryStorage root;
    m_pSummInfo->WriteToStorage(root); // a summary that cannot be written does not fail the save
    if (m_bOwnLogo && !m_logo.IsEmpty() && !root.writeStream(kLogoStream, m_logo.StoreRecord())) {
        error->clear();
        return false;
    }
    return platform::saveCompoundFile(root, {contents}, path, error);
}

bool CDI_RptDoc::OpenRecoveryCopy(const QString& path)
{
    m_quietOpen = true;
    const bool opened = OnOpenDocument(path);
    m_quietOpen = false;
    return opened;
}

bool CDI_RptDoc::WriteRecoveryCopy(const QString& path, QString* error)
{
    // The program is ending: a print or an export stops where it is.
    StopWork();
    EndViewEditing();
    QString reason;
    const bool written = WriteReportFile(path, &reason);
    if (!written && error != nullptr)
        *error = reason;
    return written;
}

bool CDI_RptDoc::OnFileSave()
{
    if (!m_pathName.isEmpty() && m_diskStamp) {
        // A file gone from there is simply written again; one that is there
        // but not the one this report knows holds someone else's work.
        const std::optional<platform::FileStamp> now = platform::FileStamp::Of(m_pathName);
        if (now && *now != *m_diskStamp) {
            EndViewEditing();
            const int answer = m_env->MessageBox(
                m_env->LoadString(doc_string::kChangedOnDisk).arg(QDir::toNativeSeparators(platform::ShownFileName(m_pathName))),
                DocumentEnvironment::kYesNoCancel | DocumentEnvironment::kIconExclamation, doc_string::kChangedOnDisk);
            if (answer == DocumentEnvironment::kAnswerNo)
                return OnFileSaveAs();
            if (answer != DocumentEnvironment::kAnswerYes)
                return false;
        }
    }
    return DoSave(m_pathName, true);
}

bool CDI_RptDoc::DoSave(const QString& path, bool replace)
{
    EndViewEditing();
    const bool asTemplate = m_bSaveAsTemplate != 0;
    QString newName = path;
    if (newName.isEmpty()) {
        if (!asTemplate)
            newName = m_pathName;
        if (replace && newName.isEmpty()) {
            newName = m_title;
            const qsizetype bad = newName.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
            if (bad >= 0)
                newName.truncate(bad);
            newName += asTemplate ? QStringLiteral(".rpm") : QStringLiteral(".rpt");
            if (!asTemplate && !m_proposedPath.isEmpty()) {
                newName = m_proposedPath;
            } else if (asTemplate) {
                newName = m_env->ProgramFolder() + QStringLiteral("/template/") + newName;
            } else {
                newName = platform::ProposedPath(m_env->GetSavePath(), newName, platform::FolderUse::Write);
            }
        }
        newName = m_env->PromptSaveFileName(newName, replace);
        if (newName.isEmpty()) {
            m_bSaveAsTemplate = 0;
            return false;
        }
        if (!asTemplate)
            m_env->SetSavePath(platform::FolderOf(newName));
    }
    if (asTemplate) {
        // The template's thumbnail data is rebuilt when its settings say so.
        const qsizetype dot = newName.lastIndexOf(QLatin1Char('.'));
        const bool inName = dot > newName.lastIndexOf(QLatin1Char('/'));
        const QString ini = (inName ? newName.left(dot) : newName) + QStringLiteral(".ini");
        if (QFileInfo::exists(ini))
            platform::IniFile(ini).writeString(u"System", u"Updated", u"0");
    }
    m_bSaveAsTemplate = 0;
    // The save replaces the file atomically: a failed save leaves whatever
    // was there untouched, so nothing is removed here.
    if (!OnSaveDocument(newName))
        return false;
    if (replace) {
        SetPathName(newName);
        m_diskStamp = platform::FileStamp::Of(newName);
        m_proposedPath.clear();
    }
    return true;
}

bool CDI_RptDoc::SaveToPath(const QString& path)
{
    return OnSaveDocument(path);
}

void CDI_RptDoc::EndViewEditing()
{
    if (m_pView != nullptr)
        m_pView->EndEditing();
}

bool CDI_RptDoc::SaveModified()
{
    EndViewEditing();
    if (!m_modified)
        return true;
    const QString name = m_pathName.isEmpty() ? m_title : QFileInfo(m_pathName).fileName();
    const int answer = m_env->MessageBox(m_env->LoadString(doc_string::kAskToSave).arg(name),
                                         DocumentEnvironment::kYesNoCancel | DocumentEnvironment::kIconExclamation,
                                         doc_string::kAskToSave);
    if (answer == DocumentEnvironment::kAnswerCancel)
        return false;
    if (answer == DocumentEnvironment::kAnswerNo) {
        DropRecoveryCopy(); // the user lets the work go
        return true;
    }
    return OnFileSave();
}

void CDI_RptDoc::DeleteContents()
{
    DeleteAllObjects();
    m_nPages = 1;
    m_nCurPage = 0;
    m_pages.assign(1, PageTitleRecord{});
    m_pages[0].SetTitle(DefaultPageTitle(0));
    m_fVersion = m_fProgVersion;
    m_crBack = 0xFFFFFF;
    m_bLocked = 0;
    m_bShowNumbers = 1;
    m_bTemplate = 0;
    ResetUndoHistory();
    UpdateAllViews(nullptr, DrawView::kHintAll);
}

bool CDI_RptDoc::CopyToWorkingCopy(const QString& source)
{
    RemoveWorkingCopy();
    platform::RegularFile in(source);
    if (!in.isOpen())
        return false;
    QTemporaryFile out(m_env->TemporaryFolder() + QLatin1Char('/') + QFileInfo(source).completeBaseName() +
                       QStringLiteral("-XXXXXX.rp1"));
    out.setAutoRemove(true);
    if (!out.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    if (!out.flush())
        return false;
    out.setAutoRemove(false);
    m_workingCopy = out.fileName();
    return true;
}

void CDI_RptDoc::RemoveWorkingCopy()
{
    if (!m_workingCopy.isEmpty())
        QFile::remove(m_workingCopy);
    m_workingCopy.clear();
}

bool CDI_RptDoc::ReadThroughWorkingCopy(const QString& source)
{
    if (!CopyToWorkingCopy(source)) {
        const platform::OpenRefusal why = platform::CheckReadable(source);
        ReportOpenFailure(source, why != platform::OpenRefusal::None ? platform::OpenRefusalText(why, source)
                                                                     : QString());
        return false;
    }
    const QString error = ReadReportQuietly(m_workingCopy, *m_pSummInfo);
    if (error.isEmpty())
        return true;
    RemoveWorkingCopy();
    // A template the program installed is put back as installed (the
    // damaged file kept aside) and the report made from that.
    const QString installed = m_env->RestoreInstalledFile(source, error);
    if (installed.isEmpty() || !CopyToWorkingCopy(installed)) {
        ReportOpenFailure(source, error);
        return false;
    }
    const QString again = ReadReportQuietly(m_workingCopy, *m_pSummInfo);
    if (again.isEmpty())
        return true;
    RemoveWorkingCopy();
    ReportOpenFailure(installed, again);
    return false;
}

bool CDI_RptDoc::OnNewDocument()
{
    DeleteContents();
    m_pathName.clear();
    SetModifiedFlag(false);
    m_lastError.clear();
    m_bOwnLogo = false;

    m_pSummInfo = std::make_unique<platform::CSummaryInfo>();
    MarkAsNewReport();

    // A start file is a report made for the user (filled from the command
    // line or built from the wizard's answers): work not yet on disk.
    QString source = m_env->TakeStartFile();
    const bool made = !source.isEmpty();
    if (source.isEmpty()) {
        const DocumentEnvironment::TemplateChoice choice = m_env->ChooseTemplate();
        if (!choice.accepted)
            return false;
        source = choice.path;
    }
    if (!source.isEmpty()) {
        // The report is read from a private copy; the document keeps no path,
        // so the first save asks for one.
        if (!ReadThroughWorkingCopy(source))
            return false;
        // What was read is the template's (or the filled copy's) history:
        // this report begins now.
        MarkAsNewReport();
    }
    SetModifiedFlag(made);

    if (!m_bOwnLogo)
        LoadProgramLogo();
    return true;
}

bool CDI_RptDoc::ReadLogoStream(platform::Storage& root, platform::CDibImage& logo)
{
    QByteArray record;
    if (!root.readStream(kLogoStream, record, std::uint64_t(platform::CDibImage::kMaxFileSize) + 4))
        return false;
    // A damaged stream counts as none: the report shows the program's logo.
    platform::CDibImage read;
    std::size_t used = 0;
    if (!read.LoadRecord(record, &used) || read.IsEmpty())
        return false;
    logo = std::move(read);
    return true;
}

void CDI_RptDoc::AdoptOwnLogo(std::optional<platform::CDibImage> logo)
{
    m_bOwnLogo = false;
    if (!logo)
        return;
    m_logo = std::move(*logo);
    m_programLogoPending = false;
    m_bOwnLogo = true;
}

void CDI_RptDoc::ReadOwnLogo(platform::Storage& root)
{
    platform::CDibImage logo;
    AdoptOwnLogo(ReadLogoStream(root, logo) ? std::optional<platform::CDibImage>(std::move(logo)) : std::nullopt);
}

bool CDI_RptDoc::ChooseLogoFile(const QString& path)
{
    if (m_programLogoPending)
        LoadPendingProgramLogo(); // kept when the chosen file cannot be read
    if (!m_logo.Load(path)) {
        m_env->MessageBox(platform::PictureRefusalText(m_logo, path), DocumentEnvironment::kIconExclamation, 0);
        return false;
    }
    m_bOwnLogo = true;
    SetModifiedFlag(true);
    return true;
}

void CDI_RptDoc::MarkAsNewReport()
{
    m_pSummInfo->StartNewDocument();
    m_pSummInfo->SetAppName(m_env->LoadString(doc_string::kAppTitle));
}

void CDI_RptDoc::LoadProgramLogo()
{
    m_logo.Free();
    m_programLogoPending = true;
}

void CDI_RptDoc::LoadPendingProgramLogo()
{
    m_programLogoPending = false;
    const QString folder = m_env->ProgramFolder();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.compare(QStringLiteral("logo.jpg"), Qt::CaseInsensitive) == 0) {
            m_logo.Load(dir.filePath(name)); // a missing or bad logo leaves it empty
            break;
        }
    }
}

bool DeleteFileIfExists(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    return !QFile::remove(path);
}

QByteArray CDI_RptDoc::ArchiveObjects(const std::vector<CDrawObj*>& objects)
{
    platform::ArchiveWriter ar(this);
    ar.writeObjectList(objects);
    return ar.data();
}

bool CDI_RptDoc::ReadArchivedObjects(QByteArrayView bytes, std::vector<std::unique_ptr<CDrawObj>>& out)
{
    out.clear();
    try {
        platform::ArchiveReader ar(bytes, m_registry->ArchiveRegistry(), this);
        std::vector<std::unique_ptr<CDrawObj>> objects = ar.readObjectList<CDrawObj>();
        if (ar.remaining() != 0)
            return false;
        for (const std::unique_ptr<CDrawObj>& obj : objects) {
            if (obj == nullptr)
                return false;
            obj->SetDocument(this);
        }
        out = std::move(objects);
        return true;
    } catch (const platform::ArchiveError&) {
        return false;
    }
}
