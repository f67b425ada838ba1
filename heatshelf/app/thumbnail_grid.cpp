#include "thumbnail_grid.h"

#include "folder_view.h"
#include "palette_table.h"
#include "rename_dlg.h"
#include "resource_ids.h"
#include "string_table.h"

#include "heatshelf/folder_walk.h"
#include "heatshelf/image_stepper.h"
#include "heatshelf/image_view_core.h"
#include "heatshelf/view_geometry.h"
#include "platform/file_names.h"
#include "skin/message_box.h"
#include "skin/scroll_codes.h"
#include "skin/skin_scroll_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace heatshelf {

namespace {

// A notch of the wheel; smooth wheels and touch pads send parts of one.
constexpr int kWheelNotch = 120;
// Files copied in come in bursts: one check after the burst.
constexpr int kRecheckDelayMs = 150;
// The rows painted and prioritised beyond those the view shows whole.
constexpr int kExtraVisibleRows = 2;
// Wiped around the selection frame when it moves.
constexpr int kSelectionMargin = 3;

QRect toQRect(const Rect& r, int dy) { return QRect(r.left, r.top + dy, r.width(), r.height()); }

} // namespace

ThumbnailGrid::ThumbnailGrid(CFolderView& view, const Theme& theme, const PaletteTable& palettes,
                             const QString& programFolder, ImageStepper& stepper, OpenTest& openTest,
                             std::function<void()> relayout)
    : m_view(view), m_theme(theme), m_stepper(stepper), m_openTest(openTest), m_relayout(std::move(relayout)),
      m_scan(std::make_unique<FolderScan>(openTest, std::clamp(QThread::idealThreadCount() / 2, 1, 4))),
      m_worker(std::make_unique<ThumbnailWorker>(programFolder, kThumbPicture, thermcore::ExportedCalls(),
                                                 std::clamp(QThread::idealThreadCount() - 1, 1, 4), palettes.Bytes()))
{
    // Emitted on this thread, a batch of results per turn of the event loop.
    connect(m_worker.get(), &ThumbnailWorker::rendered, this, &ThumbnailGrid::onThumbRendered);
    connect(m_scan.get(), &FolderScan::found, this, &ThumbnailGrid::onFilesFound);
    m_gridRecheck.setSingleShot(true);
    m_gridRecheck.setInterval(kRecheckDelayMs);
    connect(&m_gridRecheck, &QTimer::timeout, this, &ThumbnailGrid::recheckGrid);
    connect(&m_gridWatch, &FolderChangeWatch::changed, this, [this] {
        if (m_active)
            m_gridRecheck.start();
    });
    askNewName = [this](const QString& oldName, const TryName& tryName) {
        CRenameDlg dlg(m_theme, &m_view);
        dlg.m_strNewName = oldName;
        dlg.tryName = tryName;
        return dlg.exec() == QDialog::Accepted;
    };
}

ThumbnailGrid::~ThumbnailGrid()
{
    // The workers' results must not reach a half-destroyed grid.
    disconnect(m_worker.get(), nullptr, this, nullptr);
    disconnect(m_scan.get(), nullptr, this, nullptr);
    m_worker.reset();
    m_scan.reset();
}

ImageViewCore& ThumbnailGrid::core() { return m_stepper.shown(); }
const ImageViewCore& ThumbnailGrid::core() const { return m_stepper.shown(); }

QString ThumbnailGrid::folderPath(const QString& name) const { return QDir(core().folder()).filePath(name); }

int ThumbnailGrid::pageRows() const { return std::max(1, m_view.height() / kThumbCellHeight); }

// ---- entering and leaving ----

void ThumbnailGrid::Start()
{
    m_worker->Cancel();
    clearThumbs();
    core().SetCurrentFile(QString());
    m_listing = true;
    m_gridAnchor = -1;
    m_thumbBatch = m_worker->Start({});
    m_scanBatch = m_scan->Start(core().folder());
    m_rechecking = false;
    m_recheckFiles.clear();
    m_gridRecheck.stop();
    m_gridWatch.SetFolder(core().folder());
    updateGridBar();
    m_view.update();
}

void ThumbnailGrid::Stop()
{
    m_active = false;
    m_listing = false;
    m_scan->Cancel();
    m_worker->Cancel();
    clearThumbs();
    m_selectName.clear();
    m_rechecking = false;
    m_recheckFiles.clear();
    m_gridRecheck.stop();
    m_gridWatch.SetFolder(QString());
}

void ThumbnailGrid::Leave()
{
    m_gridFirstLeft = gridAnchor();
    Stop();
}

void ThumbnailGrid::ForgetPlace()
{
    m_gridFirstLeft = -1;
    m_gridFirstWanted = -1;
}

void ThumbnailGrid::ComeBackTo(const QString& name, int index)
{
    m_selectName = name;
    m_nThumbSelected = index;
    // The grid comes back where the user left it.
    m_gridFirstWanted = m_gridFirstLeft;
}

void ThumbnailGrid::ClearSelection()
{
    m_rcThumbSelection = QRect();
    m_nThumbSelected = 0;
    m_selectName.clear();
}

void ThumbnailGrid::KeepSelection()
{
    if (m_selectName.isEmpty() && m_nThumbSelected >= 0 && m_nThumbSelected < int(m_thumbs.size()))
        m_selectName = m_thumbs[size_t(m_nThumbSelected)].name;
}

void ThumbnailGrid::RemoveFile(const QString& name) { removeThumb(m_thumbIndex.value(name, -1)); }

// ---- the files found ----

void ThumbnailGrid::recheckGrid()
{
    if (!m_active)
        return;
    // A scan of the first listing still under way is taken over: the
    // grid keeps what it shows and takes what this scan finds as a whole.
    m_rechecking = true;
    m_recheckFiles.clear();
    m_scanBatch = m_scan->Start(core().folder());
}

void ThumbnailGrid::bringGridInLine(const QList<ScannedFile>& files)
{
    const QString selected = m_nThumbSelected >= 0 && m_nThumbSelected < int(m_thumbs.size())
                                 ? m_thumbs[size_t(m_nThumbSelected)].name
                                 : QString();
    const QString current = core().currentFile();
    // The cell that would take the selected file's place when it goes.
    const int selectedAt = m_nThumbSelected;
    QHash<QString, GridThumb> old;
    for (int i = 0; i < int(m_thumbs.size()); ++i)
        old.insert(m_thumbs[size_t(i)].name, std::move(m_thumbs[size_t(i)]));
    std::vector<GridThumb> next;
    next.reserve(size_t(files.size()));
    QStringList render;
    int pending = 0;
    for (const ScannedFile& f : files) {
        GridThumb t;
        if (auto it = old.find(f.name); it != old.end() && it->stamp == f.stamp) {
            t = std::move(*it);
        } else {
            t.name = f.name;
            t.stamp = f.stamp;
            const QString path = folderPath(f.name);
            if (m_thumbCache.Find(path, f.stamp, &t.picture)) {
                t.state = t.picture.isNull() ? GridThumb::Failed : GridThumb::Ready;
            } else {
                t.state = GridThumb::Pending;
                render << path;
            }
        }
        if (t.state == GridThumb::Pending)
            ++pending;
        next.push_back(std::move(t));
    }
    m_thumbs = std::move(next);
    m_thumbIndex.clear();
    for (int i = 0; i < int(m_thumbs.size()); ++i)
        m_thumbIndex.insert(m_thumbs[size_t(i)].name, i);
    m_thumbsPending = pending;
    m_nThumbMenuItem = -1;
    if (!render.isEmpty())
        m_worker->Append(render);
    updateGridBar();
    // The selection follows its file; a file gone leaves it on the cell in
    // its place (the last, at the end).
    // A file waiting to be selected (back from the single image) is
    // selected and shown now.
    const int wanted = m_thumbIndex.value(m_selectName, -1);
    int sel = wanted >= 0 ? wanted : m_thumbIndex.value(selected, -1);
    if (sel < 0)
        sel = std::min(selectedAt, int(m_thumbs.size()) - 1);
    if (sel >= 0) {
        selectThumb(sel);
        // A grid nobody has clicked in has no current file yet.
        if (current.isEmpty() && wanted < 0)
            core().SetCurrentFile(QString());
        if (wanted >= 0)
            scrollToThumb(sel);
    } else {
        m_nThumbSelected = 0;
        m_rcThumbSelection = QRect();
        core().SetCurrentFile(QString());
    }
    prioritiseVisible();
    m_view.update();
}

void ThumbnailGrid::onFilesFound(int batch, const QList<ScannedFile>& files, bool finished)
{
    if (batch != m_scanBatch || !m_active)
        return;
    if (m_rechecking) {
        m_recheckFiles += files;
        if (!finished)
            return;
        m_rechecking = false;
        const bool wasListing = m_listing;
        m_listing = false;
        bringGridInLine(m_recheckFiles);
        m_recheckFiles.clear();
        if (wasListing) {
            m_selectName.clear();
            emit gridListed();
        }
        if (m_thumbsPending == 0)
            emit thumbnailsDone();
        return;
    }
    QStringList render;
    int select = -1;
    for (const ScannedFile& f : files) {
        const QString path = folderPath(f.name);
        GridThumb t;
        t.name = f.name;
        t.stamp = f.stamp;
        if (m_thumbCache.Find(path, f.stamp, &t.picture)) {
            t.state = t.picture.isNull() ? GridThumb::Failed : GridThumb::Ready;
        } else {
            render << path;
            ++m_thumbsPending;
        }
        if (f.name == m_selectName)
            select = int(m_thumbs.size());
        m_thumbIndex.insert(f.name, int(m_thumbs.size()));
        m_thumbs.push_back(std::move(t));
    }
    m_worker->Append(render);
    if (finished)
        m_listing = false;
    updateGridBar();
    if (select >= 0) {
        selectThumb(select);
        const int columns = ThumbColumns(m_view.width());
        const int row = select / columns;
        const int page = pageRows();
        // Where the user left the grid (its first file shown in the top
        // row), when the file is still in view there; else the least scroll
        // that shows it.
        const int wanted = m_gridFirstWanted / columns;
        if (m_gridFirstWanted >= 0 && (row < wanted || row >= wanted + page))
            m_gridFirstWanted = -1;
        if (m_gridFirstWanted < 0)
            scrollToThumb(select);
    } else if (finished) {
        m_selectName.clear(); // gone meanwhile
    }
    if (m_gridFirstWanted >= 0 && m_selectName.isEmpty()) {
        // The rows above the file may still be arriving: the grid goes as
        // far as they reach, and on as more come.
        m_gridAnchor = m_gridFirstWanted;
        if (setGridTopRow(m_gridFirstWanted / ThumbColumns(m_view.width())))
            m_gridFirstWanted = -1;
        if (finished)
            m_gridFirstWanted = -1;
    }
    prioritiseVisible();
    m_view.update();
    if (finished)
        emit gridListed();
    if (finished && m_thumbsPending == 0)
        emit thumbnailsDone();
}

void ThumbnailGrid::clearThumbs()
{
    m_thumbs.clear();
    m_thumbIndex.clear();
    m_thumbsPending = 0;
}

// Each result costs the same whatever the folder's size: the grid fills
// while the user scrolls.
void ThumbnailGrid::onThumbRendered(int batch, const QString& path, const QByteArray&, const QImage& picture)
{
    if (batch != m_thumbBatch || !m_active)
        return;
    const QString name = QFileInfo(path).fileName();
    if (folderPath(name) != path)
        return; // a folder left meanwhile
    const auto found = m_thumbIndex.constFind(name);
    if (found == m_thumbIndex.constEnd())
        return;
    GridThumb& t = m_thumbs[size_t(*found)];
    if (t.state != GridThumb::Pending)
        return;
    t.picture = picture;
    t.state = t.picture.isNull() ? GridThumb::Failed : GridThumb::Ready;
    m_thumbCache.Insert(path, t.stamp, t.picture);
    m_view.update(ThumbCellRect(*found));
    if (--m_thumbsPending == 0 && !m_listing)
        emit thumbnailsDone();
}

// ---- place and scrolling ----

int ThumbnailGrid::GridTopRow() const
{
    CSkinScrollBar* bar = m_view.GetScrollBarCtrl(1);
    if (bar == nullptr || !bar->isEnabled())
        return 0;
    return std::max(0, bar->GetScrollInfo().nPos);
}

int ThumbnailGrid::FirstShownThumb() const { return GridTopRow() * ThumbColumns(m_view.width()); }

int ThumbnailGrid::gridAnchor() const
{
    // The anchor, while the grid stands at its row (a grid whose rows have
    // not all come, or a window too short for it, may stand higher).
    const int columns = ThumbColumns(m_view.width());
    return m_gridAnchor >= 0 && m_gridAnchor / columns == GridTopRow() ? m_gridAnchor : FirstShownThumb();
}

bool ThumbnailGrid::setGridTopRow(int row)
{
    CSkinScrollBar* bar = m_view.GetScrollBarCtrl(1);
    if (bar == nullptr || !bar->isEnabled())
        return false;
    const CSkinScrollBar::ScrollInfo info = bar->GetScrollInfo();
    const int top = std::clamp(row, info.nMin, std::max(info.nMin, info.nMax - pageRows() + 1));
    if (top != info.nPos) {
        bar->SetScrollInfo(info.nMin, info.nMax, info.nPage, top);
        prioritiseVisible();
        m_view.update();
    }
    return top == row;
}

QRect ThumbnailGrid::ThumbCellRect(int index) const
{
    return toQRect(ThumbCell(index, ThumbColumns(m_view.width())).shrunk(1, 1, 1, 1), -GridTopRow() * kThumbCellHeight);
}

QRect ThumbnailGrid::ThumbFrameQRect(int index) const
{
    return toQRect(ThumbFrameRect(ThumbCell(index, ThumbColumns(m_view.width())).shrunk(1, 1, 1, 1)),
                   -GridTopRow() * kThumbCellHeight);
}

QRect ThumbnailGrid::ThumbNameQRect(int index) const
{
    return toQRect(ThumbNameRect(ThumbCell(index, ThumbColumns(m_view.width())).shrunk(1, 1, 1, 1)),
                   -GridTopRow() * kThumbCellHeight);
}

void ThumbnailGrid::updateGridBar()
{
    CSkinScrollBar* bar = m_view.GetScrollBarCtrl(1);
    if (bar == nullptr)
        return;
    const int rows = ThumbScrollSize(m_view.width(), int(m_thumbs.size())).height() / kThumbCellHeight;
    const int page = pageRows();
    const bool enable = m_active && rows > page;
    const CSkinScrollBar::ScrollInfo info = bar->GetScrollInfo();
    const int pos = enable ? std::clamp(info.nPos, 0, std::max(0, rows - page)) : 0;
    bar->SetScrollInfo(0, std::max(0, rows - 1), page, pos);
    if (bar->isEnabled() != enable) {
        bar->setEnabled(enable);
        // The bar takes its width from the grid's: laid out at once, the
        // grid's columns are at once the ones it shows (a row worked out
        // from a passing width would put the grid's place elsewhere).
        m_relayout();
    }
}

void ThumbnailGrid::prioritiseVisible()
{
    if (!m_active || m_thumbs.empty())
        return;
    const int columns = ThumbColumns(m_view.width());
    const int first = GridTopRow() * columns;
    const int last =
        std::min(int(m_thumbs.size()), first + (m_view.height() / kThumbCellHeight + kExtraVisibleRows) * columns);
    QStringList visible;
    for (int i = std::max(0, first); i < last; ++i) {
        if (m_thumbs[size_t(i)].state == GridThumb::Pending)
            visible << folderPath(m_thumbs[size_t(i)].name);
    }
    if (!visible.isEmpty())
        m_worker->Prioritise(visible);
}

void ThumbnailGrid::scrollToThumb(int index)
{
    CSkinScrollBar* bar = m_view.GetScrollBarCtrl(1);
    if (bar == nullptr || !bar->isEnabled() || index < 0 || index >= int(m_thumbs.size()))
        return;
    const int row = index / ThumbColumns(m_view.width());
    const int page = pageRows();
    const CSkinScrollBar::ScrollInfo info = bar->GetScrollInfo();
    int top = info.nPos;
    if (row < top)
        top = row;
    else if (row >= top + page)
        top = row - page + 1;
    top = std::clamp(top, info.nMin, std::max(info.nMin, info.nMax - page + 1));
    if (top == info.nPos)
        return;
    bar->SetScrollInfo(info.nMin, info.nMax, info.nPage, top);
    m_gridAnchor = FirstShownThumb();
    prioritiseVisible();
    m_view.update();
}

void ThumbnailGrid::Scrolled()
{
    if (!m_active)
        return;
    // The user scrolls: the place is where the bar comes to stand, which
    // the frame moves after passing the code on.
    m_gridFirstWanted = -1;
    m_gridAnchor = -1;
    QTimer::singleShot(0, this, [this] {
        m_gridAnchor = FirstShownThumb();
        prioritiseVisible();
        m_view.update();
    });
}

void ThumbnailGrid::Resized(QSize oldSize)
{
    // A selected cell in view stays in view (the frame narrows the grid
    // when its bar appears, which can move the cell down a row).
    const int sel = m_nThumbSelected;
    bool shown = false;
    const bool columnsChanged = oldSize.isValid() && ThumbColumns(oldSize.width()) != ThumbColumns(m_view.width());
    if (sel >= 0 && sel < int(m_thumbs.size()) && oldSize.isValid()) {
        const int row = sel / ThumbColumns(oldSize.width());
        const int top = GridTopRow();
        shown = row >= top && row < top + std::max(1, oldSize.height() / kThumbCellHeight);
    }
    updateGridBar();
    // Other columns: the file that headed the top row heads it again.
    if (columnsChanged && m_gridAnchor >= 0)
        setGridTopRow(m_gridAnchor / ThumbColumns(m_view.width()));
    if (shown)
        scrollToThumb(sel);
    prioritiseVisible();
}

void ThumbnailGrid::WindowActivated()
{
    if (m_active)
        m_gridRecheck.start();
}

// ---- selection ----

void ThumbnailGrid::selectThumb(int index)
{
    if (index < 0 || index >= int(m_thumbs.size()))
        return;
    // The frame last drawn is kept in grid coordinates: the grid may have
    // scrolled since, so it is wiped where it now stands on screen.
    const int m = kSelectionMargin;
    m_view.update(m_rcThumbSelection.translated(0, -GridTopRow() * kThumbCellHeight).adjusted(-m, -m, m, m));
    m_nThumbSelected = index;
    m_selectName.clear();
    m_rcThumbSelection = ThumbFrameQRect(index).translated(0, GridTopRow() * kThumbCellHeight);
    m_view.update(m_rcThumbSelection.translated(0, -GridTopRow() * kThumbCellHeight).adjusted(-m, -m, m, m));
    core().SetCurrentFile(folderPath(m_thumbs[size_t(index)].name));
}

void ThumbnailGrid::ContextClicked(int index)
{
    selectThumb(index);
    m_nThumbMenuItem = index;
}

void ThumbnailGrid::removeThumb(int index)
{
    if (index < 0 || index >= int(m_thumbs.size()))
        return;
    const QString path = folderPath(m_thumbs[size_t(index)].name);
    if (m_thumbs[size_t(index)].state == GridThumb::Pending)
        --m_thumbsPending;
    m_thumbs.erase(m_thumbs.begin() + index);
    m_thumbIndex.clear();
    for (int i = 0; i < int(m_thumbs.size()); ++i)
        m_thumbIndex.insert(m_thumbs[size_t(i)].name, i);
    m_nThumbMenuItem = -1;
    m_view.update(); // every cell after it moves up
    updateGridBar();
    // The selection stays on the cell that takes the file's place (the
    // one before it at the end); the current file follows it.
    int sel = m_nThumbSelected > index ? m_nThumbSelected - 1 : m_nThumbSelected;
    sel = std::min(sel, int(m_thumbs.size()) - 1);
    if (sel >= 0) {
        selectThumb(sel);
    } else {
        m_nThumbSelected = 0;
        m_rcThumbSelection = QRect();
        if (core().currentFile() == path || m_thumbs.empty())
            core().SetCurrentFile(QString());
    }
    prioritiseVisible();
}

// ---- pointer ----

int ThumbnailGrid::CellAt(QPoint p, bool doubleClick) const
{
    return ThumbAt(p + QPoint(0, GridTopRow() * kThumbCellHeight), int(m_thumbs.size()), ThumbColumns(m_view.width()),
                   doubleClick);
}

bool ThumbnailGrid::ToolTip(QHelpEvent* help)
{
    if (!m_active)
        return false;
    const QPoint at = help->pos() + QPoint(0, GridTopRow() * kThumbCellHeight);
    const int columns = ThumbColumns(m_view.width());
    const int index =
        at.x() / kThumbCellWidth < columns ? at.y() / kThumbCellHeight * columns + at.x() / kThumbCellWidth : -1;
    const QString tip = index >= 0 && index < int(m_thumbs.size()) && ThumbCellRect(index).contains(help->pos())
                            ? ThumbToolTip(index)
                            : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        help->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, &m_view, ThumbCellRect(index));
    }
    return true;
}

QString ThumbnailGrid::ThumbToolTip(int index) const
{
    if (index < 0 || index >= int(m_thumbs.size()))
        return QString();
    const QString name = platform::ShownFileName(m_thumbs[size_t(index)].name);
    return ThumbLabelText(index) == name ? QString() : name;
}

bool ThumbnailGrid::Wheel(QWheelEvent* e)
{
    CSkinScrollBar* bar = m_view.GetScrollBarCtrl(1);
    if (!m_active || bar == nullptr || !bar->isEnabled())
        return false;
    m_wheelRemainder += e->angleDelta().y();
    while (m_wheelRemainder >= kWheelNotch || m_wheelRemainder <= -kWheelNotch) {
        const bool up = m_wheelRemainder > 0;
        m_wheelRemainder += up ? -kWheelNotch : kWheelNotch;
        m_gridFirstWanted = -1;
        emit bar->scrollCode(up ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    emit bar->scrollCode(SB_ENDSCROLL, 0);
    e->accept();
    return true;
}

// ---- rename ----

void ThumbnailGrid::OnRename()
{
    if (m_nThumbMenuItem < 0 || m_nThumbMenuItem >= int(m_thumbs.size()) || !askNewName)
        return;
    const int index = m_nThumbMenuItem;
    const QString oldName = m_thumbs[size_t(index)].name;
    askNewName(oldName, [this, index, oldName](const QString& name) {
        // The same name: nothing to do.
        if (name == oldName)
            return QString();
        // A camera file given an extension the browser does not show is
        // asked about first; "no" keeps the dialog open.
        const QString question = ExtensionChangeQuestion(oldName, name);
        if (!question.isEmpty() && IsPlainFileName(name) && !platform::FileNameExists(folderPath(name)) &&
            AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES_ANSWER)
            return CRenameDlg::KeepAsking();
        const RenameOutcome outcome = RenameThumbnail(index, name);
        return outcome == RenameOutcome::Renamed ? QString() : RenameRefusal(outcome, name);
    });
}

QString ThumbnailGrid::ExtensionChangeQuestion(const QString& oldName, const QString& newName)
{
    if (!IsInfraredName(oldName) || IsInfraredName(newName) || newName.isEmpty())
        return QString();
    const QString suffix = QFileInfo(newName).suffix();
    return QStringLiteral("改名为“%1”后，扩展名%2不是红外图像文件的扩展名（.VNI、.VNV、.JPG）：\n"
                          "浏览器不再显示这个文件，也不能再打开它。\n\n仍要改名吗？")
        .arg(newName, suffix.isEmpty() ? QStringLiteral("为空") : QStringLiteral("“.%1”").arg(suffix));
}

QString ThumbnailGrid::RenameRefusal(RenameOutcome outcome, const QString& newName)
{
    switch (outcome) {
    case RenameOutcome::Renamed:
        return QString();
    case RenameOutcome::InvalidName:
        return LoadStringRes(res::IDS_RENAME_INVALID_NAME);
    case RenameOutcome::NameExists:
        return LoadStringRes(res::IDS_RENAME_NAME_EXISTS).arg(newName);
    case RenameOutcome::FolderReadOnly:
        return LoadStringRes(res::IDS_RENAME_FOLDER_READ_ONLY);
    case RenameOutcome::SourceGone:
        return LoadStringRes(res::IDS_RENAME_SOURCE_GONE);
    case RenameOutcome::Failed:
        break;
    }
    return LoadStringRes(res::IDS_RENAME_FAILED);
}

RenameOutcome ThumbnailGrid::RenameThumbnail(int index, const QString& newName)
{
    if (index < 0 || index >= int(m_thumbs.size()))
        return RenameOutcome::SourceGone;
    GridThumb& t = m_thumbs[size_t(index)];
    const QString oldPath = folderPath(t.name);
    const RenameOutcome outcome = RenameInFolder(core().folder(), t.name, newName);
    if (outcome != RenameOutcome::Renamed)
        return outcome;
    m_thumbIndex.remove(t.name);
    m_thumbIndex.insert(newName, index);
    t.name = newName;
    t.label = QStaticText();
    const QString newPath = folderPath(newName);
    if (renamed)
        renamed(oldPath, newPath);
    m_thumbCache.Rename(oldPath, newPath);
    // Whether it opens under its new name is known without reading it
    // again, unless the name makes it another kind of file.
    m_openTest.Renamed(oldPath, newPath);
    if (core().currentFile() == oldPath)
        core().SetCurrentFile(newPath);
    // The grid shows the files that open, and no other: under a name the
    // browser does not show (or as a file that no longer opens) the cell
    // goes.
    if (!IsInfraredName(newName) || !core().openTest()(newPath)) {
        removeThumb(index);
        return RenameOutcome::Renamed;
    }
    // A picture not yet made is made under the new name.
    if (t.state == GridThumb::Pending)
        m_worker->Add(newPath);
    m_view.update(ThumbCellRect(index));
    return RenameOutcome::Renamed;
}

} // namespace heatshelf
