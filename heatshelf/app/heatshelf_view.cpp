#include "heatshelf_view.h"

#include "category_icons.h"
#include "current_folder.h"
#include "frame_resources.h"
#include "heatshelf_app.h"
#include "palette_table.h"
#include "rename_dlg.h"
#include "resource_ids.h"
#include "string_table.h"
#include "taller_item_delegate.h"

#include "heatshelf/file_rename.h"
#include "heatshelf/folder_walk.h"
#include "heatshelf/header_ctrl_cl.h"
#include "heatshelf/range_slider.h"
#include "heatshelf/result_rows.h"
#include "heatshelf/scroll_list_ctrl.h"
#include "heatshelf/skin_list_ctrl.h"
#include "heatshelf/theme.h"
#include "platform/dib.h"
#include "platform/open_refusal.h"
#include "skin/message_box.h"
#include "platform/voice_player.h"
#include "platform/file_names.h"
#include "skin/color_status_bar.h"
#include "skin/colors.h"
#include "skin/flat_combo_box.h"
#include "skin/skin_scroll_bar.h"
#include "skin/skin_scroll_frame.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace heatshelf {

namespace {

// The lists' text and background in the theme's base shade.
void paintListIn(QWidget* list, COLORREF base)
{
    QPalette pal = list->palette();
    const QColor c = skin::ToQColor(base);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::AlternateBase, c);
    list->setPalette(pal);
}

QString cellText(const Cell& cell) { return cell.stringId != 0 ? LoadStringRes(cell.stringId) : cell.text; }

} // namespace

CHeatshelfView::CHeatshelfView(const Theme& theme, const PaletteTable& palettes, const QString& programFolder,
                               QWidget* parent)
    : CFolderView(parent), m_theme(theme), m_palettes(palettes), m_openTest(std::make_shared<OpenTest>()),
      m_stepper(std::make_unique<ImageStepper>(std::make_unique<ImageViewCore>(programFolder, m_openTest),
                                               std::make_unique<ImageViewCore>(programFolder, m_openTest))),
      m_scan(std::make_unique<FolderScan>(*m_openTest, std::clamp(QThread::idealThreadCount() / 2, 1, 4))),
      m_worker(std::make_unique<ThumbnailWorker>(programFolder, kThumbPicture, thermcore::ExportedCalls(),
                                                 std::clamp(QThread::idealThreadCount() - 1, 1, 4), palettes.Bytes()))
{
    m_cboPalette = new CFlatComboBox(this);
    m_cboPalette->setObjectName(QString::number(res::ID_PALETTE_SELECT));
    m_lstResults = new CScrollListCtrl(this);
    m_lstResults->setObjectName(QString::number(kResultList));
    m_lstCategories = new CSkinListCtrl(this);
    m_lstCategories->setObjectName(QString::number(kCategoryList));
    m_sldLevel = new CRangeSlider(this);
    m_sldLevel->setObjectName(QString::number(kLevelSlider));
    m_hdrResults = new CHeaderCtrlCl;
    // A click in the grid or the picture takes the keyboard, as the class
    // library's views do: keys no longer reach the folder tree.
    setFocusPolicy(Qt::ClickFocus);

    m_timer1.setSingleShot(true);
    m_timer1.setInterval(10);
    connect(&m_timer1, &QTimer::timeout, this, [this] { update(); });
    m_timer2.setSingleShot(true);
    m_timer2.setInterval(10);
    connect(&m_timer2, &QTimer::timeout, this, [this] {
        if (CMainFrame* frame = mainFrame())
            frame->RecalcPaneLayout();
    });
    // Emitted on this thread, a batch of results per turn of the event loop.
    connect(m_worker.get(), &ThumbnailWorker::rendered, this, &CHeatshelfView::onThumbRendered);
    connect(m_scan.get(), &FolderScan::found, this, &CHeatshelfView::onFilesFound);
    connect(m_stepper.get(), &ImageStepper::stepped, this, &CHeatshelfView::onStepped);
    // Files copied in come in bursts: one check after the burst.
    m_gridRecheck.setSingleShot(true);
    m_gridRecheck.setInterval(150);
    connect(&m_gridRecheck, &QTimer::timeout, this, &CHeatshelfView::recheckGrid);
    connect(&m_gridWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (m_bThumbnails)
            m_gridRecheck.start();
    });
    connect(m_cboPalette, qOverload<int>(&QComboBox::activated), this, [this](int) {
        m_bPaletteChosen = true;
        Step(res::kStepAgain, false);
    });
    connect(m_sldLevel, &CRangeSlider::thumbMoved, this, &CHeatshelfView::OnLevelSpan);
    connect(m_lstCategories, &QTreeWidget::itemClicked, this, [this] { OnCategoryClick(); });
    connect(m_lstCategories, &QTreeWidget::itemDoubleClicked, this, [this] { OnCategoryDblClk(); });

    askNewName = [this](const QString& oldName, const TryName& tryName) {
        CRenameDlg dlg(m_theme, this);
        dlg.m_strNewName = oldName;
        dlg.tryName = tryName;
        return dlg.exec() == QDialog::Accepted;
    };
    OnInitialUpdate();
}

CHeatshelfView::~CHeatshelfView()
{
    // The workers' results must not reach a half-destroyed view.
    disconnect(m_worker.get(), nullptr, this, nullptr);
    disconnect(m_scan.get(), nullptr, this, nullptr);
    disconnect(m_stepper.get(), nullptr, this, nullptr);
    m_worker.reset();
    m_scan.reset();
    m_stepper.reset();
}

CMainFrame::ViewFactory CHeatshelfView::Factory()
{
    return [](QWidget* parent) -> IImageViewState* {
        CHeatshelfApp* app = TheApp();
        if (app == nullptr)
            return nullptr;
        return new CHeatshelfView(app->GetTheme(), app->Palettes(), app->ProgramDir(), parent);
    };
}

void CHeatshelfView::OnInitialUpdate()
{
    SkinWndScroll(m_lstResults, m_theme.SkinScrollBitmap(), true);
    SkinWndScroll(m_lstCategories, m_theme.SkinScrollBitmap(), true);
    for (int i = 1; i <= 10; ++i)
        m_cboPalette->addItem(QString::asprintf("Pallette%d", i));
    m_cboPalette->setEditable(false);
    m_cboPalette->setCurrentIndex(0);
    // The list's items stand two pixels taller than the list's own drawing asks.
    m_cboPalette->setItemDelegate(new CTallerItemDelegate(m_cboPalette->itemDelegate(), 2, m_cboPalette));
    m_cboPalette->setMaxVisibleItems(10);
    m_bRelayout = true;
    m_sldLevel->SetRange(0.0f, 100.0f);

    m_lstCategories->setHeaderHidden(true);
    m_lstCategories->setRootIsDecorated(false);
    m_lstCategories->setIndentation(0);
    m_lstCategories->setColumnCount(1);
    m_lstCategories->setIconSize(QSize(16, 16));
    m_lstCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    const QList<QIcon> icons = CategoryIcons();
    for (int i = 0; i < 4; ++i) {
        auto* item = new QTreeWidgetItem({LoadStringRes(res::IDS_FIRST_LIST_TEXT + i)});
        item->setIcon(0, icons.value(i));
        m_lstCategories->addTopLevelItem(item);
    }
    m_lstResults->setRootIsDecorated(false);
    m_lstResults->setIndentation(0);
    m_lstResults->setHeader(m_hdrResults);
    m_hdrResults->setStretchLastSection(false);
    m_hdrResults->setSectionsMovable(false);
    m_nCategory = kNoCategory;
    ApplyTheme();
    m_lstCategories->setCurrentItem(m_lstCategories->topLevelItem(0));
    OnCategoryClick();
    // Nothing is shown until a folder is chosen.
    showControls(false);
}

QString CHeatshelfView::UnitText() { return LoadStringRes(res::IDS_TEMPERATURE_UNIT); }

CMainFrame* CHeatshelfView::mainFrame() const
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CMainFrame*>(w))
            return frame;
    }
    return nullptr;
}

QString CHeatshelfView::folderPath(const QString& name) const { return QDir(core().folder()).filePath(name); }

bool CHeatshelfView::HasSoundNote() const
{
    return const_cast<CHeatshelfView*>(this)->core().HasSoundNote() != 0;
}

void CHeatshelfView::SetCurrentFileName(const QString& name)
{
    core().SetCurrentFile(name);
    m_fileGiven = true;
}

void CHeatshelfView::Step(int what, bool force)
{
    core().SetFolder(CurrentFolder());
    // The tree shows the folder of the file shown, whatever brought it here.
    if (CMainFrame* frame = mainFrame())
        frame->FollowFolder(core().folder());
    if (force) {
        m_gridFirstLeft = -1;
        m_gridFirstWanted = -1;
    }
    bool leavingGrid = false;
    if (what == res::kStepAgain) {
        if (m_displayBits != 2) {
            if (m_bThumbnails) {
                leavingGrid = true;
                m_gridFirstLeft = gridAnchor();
                stopGrid();
                startTimer2();
            }
        } else {
            m_bAtLast = m_bAtFirst = m_bNoFile = true;
            if (!m_bThumbnails && !force && core().walk().index >= 0) {
                // Back from the single image: its file is selected in the
                // grid and scrolled to once found (its place among the
                // files that open is its cell).
                m_selectName = core().walk().current;
                m_nThumbSelected = core().walk().index;
                // The grid comes back where the user left it.
                m_gridFirstWanted = m_gridFirstLeft;
            }
            if (!m_bThumbnails || force) {
                m_bThumbnails = true;
                startTimer2();
            }
        }
    } else if (force) {
        startTimer2();
    }
    // Leaving the grid, or told a file: the step starts from that file
    // (the cell selected, the file opened), whatever a step under way
    // would show.
    std::optional<QString> given;
    if ((leavingGrid || m_fileGiven) && !core().currentFile().isEmpty())
        given = core().currentFile();
    m_fileGiven = false;
    // Without a current file a step is the first file (a step waiting for
    // one under way goes on from the file that one shows).
    if (core().currentFile().isEmpty() && !m_stepper->IsBusy())
        what = res::kStepFirst;
    if (m_bThumbnails) {
        m_stepper->Cancel();
        if (force) {
            m_rcThumbSelection = QRect();
            m_nThumbSelected = 0;
            m_selectName.clear();
        } else if (m_selectName.isEmpty() && m_nThumbSelected >= 0 && m_nThumbSelected < int(m_thumbs.size())) {
            // The grid made again keeps its selection.
            m_selectName = m_thumbs[size_t(m_nThumbSelected)].name;
        }
        renderThumbnails();
        return;
    }
    if (m_bPaletteChosen) {
        m_nPalette = m_cboPalette->currentIndex();
        m_bPaletteChosen = false;
    } else {
        m_nPalette = -1;
    }
    // The folder is read, its files tested and the file opened off this
    // thread; the view shows what it shows until the step ends.
    StepRequest request;
    request.what = what;
    request.palette = m_nPalette;
    request.invert = m_bInvert;
    request.folder = core().folder();
    request.file = given;
    m_stepper->Request(request);
}

void CHeatshelfView::onStepped(const StepAnswer& answer)
{
    if (answer.voiceNote) {
        playVoiceNote(answer);
        return;
    }
    if (answer.place) {
        // The file given, shown already, has found its place: Previous,
        // Next and the grid go on from it.
        core().TakePlace(*answer.place);
        if (!m_bThumbnails)
            takeWalkFlags();
        return;
    }
    if (answer.tag == kOpenFileTag) {
        // The caller hears of it after this step (its message box runs
        // outside the stepper's answer).
        const auto tell = [this, answered = std::exchange(m_openAnswered, {})](platform::OpenRefusal why) {
            if (answered)
                QTimer::singleShot(0, this, [answered, why] { answered(why); });
        };
        if (answer.refused) {
            tell(answer.why);
            return;
        }
        // The file alone in the single image, its folder current and
        // followed by the tree.
        CurrentFolder() = core().folder();
        if (m_bThumbnails)
            stopGrid();
        m_gridFirstLeft = -1;
        m_gridFirstWanted = -1;
        m_displayBits = 1;
        startTimer2();
        if (CMainFrame* frame = mainFrame())
            frame->FollowFolder(core().folder());
        tell(platform::OpenRefusal::None);
    }
    if (answer.tag == kOpenCellTag) {
        const QString name = QFileInfo(answer.file).fileName();
        if (!m_bThumbnails || folderPath(name) != answer.file)
            return; // the grid was left meanwhile
        if (answer.refused) {
            // The cell's own file or nothing: one that no longer opens
            // leaves the grid, and the status bar says why.
            removeThumb(m_thumbIndex.value(name, -1));
            if (CMainFrame* frame = mainFrame(); frame != nullptr && frame->StatusBarCtrl() != nullptr)
                frame->StatusBarCtrl()->SetPaneText(0, platform::OpenRefusalText(answer.why, answer.file));
            return;
        }
        m_gridFirstLeft = gridAnchor();
        stopGrid();
        startTimer2();
        m_displayBits = 1;
    }
    if (m_bThumbnails)
        return;
    // The file shown was changed or removed by another program: said once,
    // after this step has drawn what is shown now.
    if (const std::optional<ShownFileChange>& change = core().shownFileChange()) {
        const QString text = ShownFileChangeText(*change);
        QTimer::singleShot(0, this, [text] { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
    }
    takeWalkFlags();
    RenderCurrent();
    OnCategoryClick();
    startTimer1();
}

void CHeatshelfView::takeWalkFlags()
{
    // A file shown before its place is known is neither the first nor the
    // last: a step pressed meanwhile goes on once the place is found.
    const WalkResult& w = core().walk();
    m_bNoFile = w.index == -1 && w.placed;
    m_bAtFirst = w.index == 0;
    m_bAtLast = w.placed && w.atLast;
}

void CHeatshelfView::RenderCurrent()
{
    if (m_bThumbnails) {
        renderThumbnails();
        return;
    }
    m_photoDib.clear();
    // The slider drives temperatures: without them (Thermcore's bad-handle
    // value) it is not shown. Its range reaches a window's width beyond the
    // window, below -1000 degrees for a wide one: that is no bad value.
    const bool temperatures = thermcore::IsTemperature(core().windowLow()) &&
                              thermcore::IsTemperature(core().windowHigh()) &&
                              std::isfinite(core().rangeLower()) && std::isfinite(core().rangeUpper());
    if (core().imageShown()) {
        if (core().rangeReset() && temperatures) {
            m_sldLevel->SetRange(core().rangeLower(), core().rangeUpper());
            m_sldLevel->SetMarkedInterval(core().windowLow(), core().windowHigh());
            m_sldLevel->SetThumbValues(core().windowLow(), core().windowHigh());
        }
        m_nPalette = core().palette();
        m_cboPalette->setCurrentIndex(m_nPalette);
        if (!core().photo().isNull())
            m_photoDib = platform::BitmapToDIB(core().photo().convertToFormat(QImage::Format_RGB32), 24);
        if (m_lstResults->isHidden())
            showControls(true);
        m_sldLevel->setVisible(temperatures);
        m_sldLevel->update();
    } else if (!m_lstResults->isHidden()) {
        showControls(false);
    }
    update();
}

void CHeatshelfView::showControls(bool show)
{
    m_cboPalette->setVisible(show);
    m_lstCategories->setVisible(show);
    m_lstResults->setVisible(show);
    m_sldLevel->setVisible(show);
    if (show) {
        m_bRelayout = true;
        // In place before they are first drawn (a step ends between two
        // paints).
        if (const std::optional<Rect> picture = PictureRectangle())
            placeControls(*picture);
    }
}

void CHeatshelfView::OnLevelSpan(int which, float temperature)
{
    if (!core().SetLevel(which, temperature))
        return;
    // The picture and the scale under it: the scale's labels end 43 pixels
    // under the picture, below the top 60 % of a view lower than about 460
    // pixels.
    int bottom = int(height() * 0.6);
    if (const std::optional<Rect> p = PictureRectangle())
        bottom = std::max(bottom, p->bottom + 45);
    update(0, 0, width(), bottom);
}

void CHeatshelfView::OnPlayVoice()
{
    if (core().currentFile().isEmpty()) {
        emit voiceNotePlayed(0);
        return;
    }
    // The note is read from the file (opened first in the grid, where the
    // holder has another) off this thread, after the steps asked for before.
    StepRequest request;
    request.voiceNote = true;
    request.invert = m_bInvert;
    request.folder = core().folder();
    request.file = core().currentFile();
    request.tag = kVoiceNoteTag;
    m_stepper->Request(request);
}

void CHeatshelfView::playVoiceNote(const StepAnswer& answer)
{
    int result = answer.voiceResult;
    if (result == 1) {
        platform::VoicePlayer& player = platform::CurrentVoicePlayer();
        // Without a sound output the note would play unheard: say so.
        if (!player.HasOutput()) {
            if (CMainFrame* frame = mainFrame(); frame != nullptr && frame->StatusBarCtrl() != nullptr)
                frame->StatusBarCtrl()->SetPaneText(0, LoadStringRes(res::IDS_NO_SOUND_OUTPUT));
        }
        result = player.PlayFile(answer.voicePath) ? 1 : 0;
    }
    emit voiceNotePlayed(result);
}

void CHeatshelfView::OpenFile(const QString& path, std::function<void(platform::OpenRefusal)> answered)
{
    m_openAnswered = std::move(answered);
    StepRequest request;
    request.what = res::kStepAgain;
    request.invert = m_bInvert;
    request.folder = QFileInfo(path).absolutePath();
    request.file = path;
    request.fileMustOpen = true;
    request.tag = kOpenFileTag;
    m_stepper->Request(request);
}

void CHeatshelfView::OnCategoryClick()
{
    const QList<QTreeWidgetItem*> chosen = m_lstCategories->selectedItems();
    if (chosen.isEmpty())
        return;
    m_nCategory = m_lstCategories->indexOfTopLevelItem(chosen.first());
    m_lstResults->clear();
    m_hdrResults->m_titles.clear();
    const bool shown = core().imageShown() && !m_bThumbnails;
    const ResultTable table =
        BuildResultTable(m_nCategory, shown ? &core().holder() : nullptr, shown ? core().currentFile() : QString());
    QStringList titles;
    for (const Column& c : table.columns)
        titles << cellText(c.title);
    m_lstResults->setColumnCount(int(titles.size()));
    m_lstResults->setHeaderLabels(titles);
    m_hdrResults->m_titles = titles;
    for (int i = 0; i < int(table.columns.size()); ++i)
        m_lstResults->setColumnWidth(i, table.columns[size_t(i)].width);
    QList<QTreeWidgetItem*> items;
    for (const std::vector<Cell>& row : table.rows) {
        QStringList texts;
        for (const Cell& c : row)
            texts << cellText(c);
        items << new QTreeWidgetItem(texts);
    }
    m_lstResults->addTopLevelItems(items);
    m_hdrResults->update();
}

void CHeatshelfView::ApplyTheme()
{
    SetSkinScrollBitmap(m_lstResults, m_theme.SkinScrollBitmap());
    SetSkinScrollBitmap(m_lstCategories, m_theme.SkinScrollBitmap());
    paintListIn(m_lstResults, m_theme.SkinBase());
    paintListIn(m_lstCategories, m_theme.SkinBase());
    m_hdrResults->SetColors(m_theme.SkinBase(), 4);
    m_cboPalette->RecreateBrushes();
    for (QWidget* w : {static_cast<QWidget*>(m_lstResults), static_cast<QWidget*>(m_lstCategories),
                       static_cast<QWidget*>(m_sldLevel), static_cast<QWidget*>(m_cboPalette)}) {
        w->update();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            area->viewport()->update();
    }
    update();
}

// ---- layout ----

void CHeatshelfView::layoutLists()
{
    const int h = height();
    // Below the level slider: in a low window (under about 480 pixels) the
    // slider under the picture reaches past 65 % of the height.
    int top = int(0.65 * h);
    if (const std::optional<Rect> picture = PictureRectangle())
        top = std::max(top, picture->bottom + kSliderTop + kSliderHeight + 2);
    const int bottom = std::max(top, h - 4);
    m_lstCategories->setGeometry(QRect(QPoint(0, top), QPoint(89, bottom - 1)));
    m_lstResults->setGeometry(QRect(QPoint(90, top), QPoint(std::max(90, width() - 1), bottom - 1)));
}

void CHeatshelfView::resizeEvent(QResizeEvent* e)
{
    CFolderView::resizeEvent(e);
    m_bRelayout = true;
    layoutLists();
    if (m_bThumbnails) {
        // A selected cell in view stays in view (the frame narrows the
        // grid when its bar appears, which can move the cell down a row).
        const int sel = m_nThumbSelected;
        bool shown = false;
        const bool columnsChanged =
            e->oldSize().isValid() && ThumbColumns(e->oldSize().width()) != ThumbColumns(width());
        if (sel >= 0 && sel < int(m_thumbs.size()) && e->oldSize().isValid()) {
            const int row = sel / ThumbColumns(e->oldSize().width());
            const int top = GridTopRow();
            shown = row >= top && row < top + std::max(1, e->oldSize().height() / 70);
        }
        updateGridBar();
        // Other columns: the file that headed the top row heads it again.
        if (columnsChanged && m_gridAnchor >= 0)
            setGridTopRow(m_gridAnchor / ThumbColumns(width()));
        if (shown)
            scrollToThumb(sel);
        prioritiseVisible();
    }
    startTimer1();
}

std::optional<Rect> CHeatshelfView::PictureRectangle() const { return PictureRect(Rect{0, 0, width(), height()}); }

void CHeatshelfView::placeControls(const Rect& picture)
{
    const int comboHeight = std::max(20, m_cboPalette->sizeHint().height());
    m_cboPalette->setGeometry(picture.right + kComboGap, picture.bottom + 3, kComboWidth, comboHeight);
    const int right = picture.right + kComboGap + kComboWidth + 5;
    m_sldLevel->setGeometry(picture.left, picture.bottom + kSliderTop, std::max(40, right - picture.left), kSliderHeight);
}

// ---- thumbnails ----

// The files are found off this thread: the grid starts empty and shows
// them as their open tests end, in name order, each with the picture kept
// from an earlier visit or one the worker renders.
void CHeatshelfView::renderThumbnails()
{
    showControls(false);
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
    if (!m_gridWatch.directories().isEmpty())
        m_gridWatch.removePaths(m_gridWatch.directories());
    if (!core().folder().isEmpty())
        m_gridWatch.addPath(core().folder());
    updateGridBar();
    update();
}

void CHeatshelfView::recheckGrid()
{
    if (!m_bThumbnails)
        return;
    // A scan of the first listing still under way is taken over: the
    // grid keeps what it shows and takes what this scan finds as a whole.
    m_rechecking = true;
    m_recheckFiles.clear();
    m_scanBatch = m_scan->Start(core().folder());
}

void CHeatshelfView::bringGridInLine(const QList<ScannedFile>& files)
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
    update();
}

void CHeatshelfView::onFilesFound(int batch, const QList<ScannedFile>& files, bool finished)
{
    if (batch != m_scanBatch || !m_bThumbnails)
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
        const int columns = ThumbColumns(width());
        const int row = select / columns;
        const int page = std::max(1, height() / 70);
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
        if (setGridTopRow(m_gridFirstWanted / ThumbColumns(width())))
            m_gridFirstWanted = -1;
        if (finished)
            m_gridFirstWanted = -1;
    }
    prioritiseVisible();
    update();
    if (finished)
        emit gridListed();
    if (finished && m_thumbsPending == 0)
        emit thumbnailsDone();
}

void CHeatshelfView::stopGrid()
{
    m_bThumbnails = false;
    m_listing = false;
    m_scan->Cancel();
    m_worker->Cancel();
    clearThumbs();
    m_selectName.clear();
    m_rechecking = false;
    m_recheckFiles.clear();
    m_gridRecheck.stop();
    if (!m_gridWatch.directories().isEmpty())
        m_gridWatch.removePaths(m_gridWatch.directories());
}

void CHeatshelfView::scrollToThumb(int index)
{
    CSkinScrollBar* bar = GetScrollBarCtrl(1);
    if (bar == nullptr || !bar->isEnabled() || index < 0 || index >= int(m_thumbs.size()))
        return;
    const int row = index / ThumbColumns(width());
    const int page = std::max(1, height() / 70);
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
    update();
}

void CHeatshelfView::clearThumbs()
{
    m_thumbs.clear();
    m_thumbIndex.clear();
    m_thumbsPending = 0;
}

// Each result costs the same whatever the folder's size: the grid fills
// while the user scrolls.
void CHeatshelfView::onThumbRendered(int batch, const QString& path, const QByteArray&, const QImage& picture)
{
    if (batch != m_thumbBatch || !m_bThumbnails)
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
    update(ThumbCellRect(*found));
    if (--m_thumbsPending == 0 && !m_listing)
        emit thumbnailsDone();
}

int CHeatshelfView::GridTopRow() const
{
    CSkinScrollBar* bar = GetScrollBarCtrl(1);
    if (bar == nullptr || !bar->isEnabled())
        return 0;
    return std::max(0, bar->GetScrollInfo().nPos);
}

int CHeatshelfView::FirstShownThumb() const { return GridTopRow() * ThumbColumns(width()); }

int CHeatshelfView::gridAnchor() const
{
    // The anchor, while the grid stands at its row (a grid whose rows have
    // not all come, or a window too short for it, may stand higher).
    const int columns = ThumbColumns(width());
    return m_gridAnchor >= 0 && m_gridAnchor / columns == GridTopRow() ? m_gridAnchor : FirstShownThumb();
}

bool CHeatshelfView::setGridTopRow(int row)
{
    CSkinScrollBar* bar = GetScrollBarCtrl(1);
    if (bar == nullptr || !bar->isEnabled())
        return false;
    const CSkinScrollBar::ScrollInfo info = bar->GetScrollInfo();
    const int page = std::max(1, height() / 70);
    const int top = std::clamp(row, info.nMin, std::max(info.nMin, info.nMax - page + 1));
    if (top != info.nPos) {
        bar->SetScrollInfo(info.nMin, info.nMax, info.nPage, top);
        prioritiseVisible();
        update();
    }
    return top == row;
}

namespace {

QRect toQRect(const Rect& r, int dy) { return QRect(r.left, r.top + dy, r.width(), r.height()); }

} // namespace

QRect CHeatshelfView::ThumbCellRect(int index) const
{
    return toQRect(ThumbCell(index, ThumbColumns(width())).shrunk(1, 1, 1, 1), -GridTopRow() * 70);
}

QRect CHeatshelfView::ThumbFrameQRect(int index) const
{
    return toQRect(ThumbFrameRect(ThumbCell(index, ThumbColumns(width())).shrunk(1, 1, 1, 1)), -GridTopRow() * 70);
}

QRect CHeatshelfView::ThumbNameQRect(int index) const
{
    return toQRect(ThumbNameRect(ThumbCell(index, ThumbColumns(width())).shrunk(1, 1, 1, 1)), -GridTopRow() * 70);
}

void CHeatshelfView::updateGridBar()
{
    CSkinScrollBar* bar = GetScrollBarCtrl(1);
    if (bar == nullptr)
        return;
    const int rows = ThumbScrollSize(width(), int(m_thumbs.size())).height() / 70;
    const int page = std::max(1, height() / 70);
    const bool enable = m_bThumbnails && rows > page;
    const CSkinScrollBar::ScrollInfo info = bar->GetScrollInfo();
    const int pos = enable ? std::clamp(info.nPos, 0, std::max(0, rows - page)) : 0;
    bar->SetScrollInfo(0, std::max(0, rows - 1), page, pos);
    if (bar->isEnabled() != enable) {
        bar->setEnabled(enable);
        // The bar takes its width from the grid's: laid out at once, the
        // grid's columns are at once the ones it shows (a row worked out
        // from a passing width would put the grid's place elsewhere).
        if (CMainFrame* frame = mainFrame())
            frame->RecalcPaneLayout();
        else
            startTimer2();
    }
}

void CHeatshelfView::prioritiseVisible()
{
    if (!m_bThumbnails || m_thumbs.empty())
        return;
    const int columns = ThumbColumns(width());
    const int first = GridTopRow() * columns;
    const int last = std::min(int(m_thumbs.size()), first + (height() / 70 + 2) * columns);
    QStringList visible;
    for (int i = std::max(0, first); i < last; ++i) {
        if (m_thumbs[size_t(i)].state == GridThumb::Pending)
            visible << folderPath(m_thumbs[size_t(i)].name);
    }
    if (!visible.isEmpty())
        m_worker->Prioritise(visible);
}

void CHeatshelfView::Scroll(bool vertical, int, int)
{
    if (!vertical || !m_bThumbnails)
        return;
    // The user scrolls: the place is where the bar comes to stand, which
    // the frame moves after passing the code on.
    m_gridFirstWanted = -1;
    m_gridAnchor = -1;
    QTimer::singleShot(0, this, [this] {
        m_gridAnchor = FirstShownThumb();
        prioritiseVisible();
        update();
    });
}

void CHeatshelfView::selectThumb(int index)
{
    if (index < 0 || index >= int(m_thumbs.size()))
        return;
    // The frame last drawn is kept in grid coordinates: the grid may have
    // scrolled since, so it is wiped where it now stands on screen.
    update(m_rcThumbSelection.translated(0, -GridTopRow() * 70).adjusted(-3, -3, 3, 3));
    m_nThumbSelected = index;
    m_selectName.clear();
    m_rcThumbSelection = ThumbFrameQRect(index).translated(0, GridTopRow() * 70);
    update(m_rcThumbSelection.translated(0, -GridTopRow() * 70).adjusted(-3, -3, 3, 3));
    core().SetCurrentFile(folderPath(m_thumbs[size_t(index)].name));
}

void CHeatshelfView::removeThumb(int index)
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
    update(); // every cell after it moves up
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

bool CHeatshelfView::event(QEvent* e)
{
    // Back from another program: the grid's folder may have changed where
    // no watch reaches (a network share).
    if (e->type() == QEvent::WindowActivate && m_bThumbnails)
        m_gridRecheck.start();
    if (e->type() == QEvent::ToolTip && m_bThumbnails) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QPoint at = help->pos() + QPoint(0, GridTopRow() * 70);
        const int columns = ThumbColumns(width());
        const int index = at.x() / 100 < columns ? at.y() / 70 * columns + at.x() / 100 : -1;
        const QString tip = index >= 0 && index < int(m_thumbs.size()) && ThumbCellRect(index).contains(help->pos())
                                ? ThumbToolTip(index)
                                : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this, ThumbCellRect(index));
        }
        return true;
    }
    return CFolderView::event(e);
}

QString CHeatshelfView::ThumbToolTip(int index) const
{
    if (index < 0 || index >= int(m_thumbs.size()))
        return QString();
    const QString name = platform::ShownFileName(m_thumbs[size_t(index)].name);
    return ThumbLabelText(index) == name ? QString() : name;
}

// ---- mouse ----

void CHeatshelfView::wheelEvent(QWheelEvent* e)
{
    CSkinScrollBar* bar = GetScrollBarCtrl(1);
    if (!m_bThumbnails || bar == nullptr || !bar->isEnabled()) {
        CFolderView::wheelEvent(e);
        return;
    }
    // A notch is 120; smooth wheels and touch pads send parts of one.
    m_wheelRemainder += e->angleDelta().y();
    while (m_wheelRemainder >= 120 || m_wheelRemainder <= -120) {
        const bool up = m_wheelRemainder > 0;
        m_wheelRemainder += up ? -120 : 120;
        m_gridFirstWanted = -1;
        emit bar->scrollCode(up ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    emit bar->scrollCode(SB_ENDSCROLL, 0);
    e->accept();
}

void CHeatshelfView::mousePressEvent(QMouseEvent* e)
{
    if (m_bThumbnails && e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint() + QPoint(0, GridTopRow() * 70);
        const int index = ThumbAt(p, int(m_thumbs.size()), ThumbColumns(width()), false);
        if (index >= 0)
            selectThumb(index);
    }
    CFolderView::mousePressEvent(e);
}

void CHeatshelfView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        CFolderView::mouseDoubleClickEvent(e);
        return;
    }
    if (m_bThumbnails) {
        const QPoint p = e->position().toPoint() + QPoint(0, GridTopRow() * 70);
        const int index = ThumbAt(p, int(m_thumbs.size()), ThumbColumns(width()), true);
        if (index < 0)
            return;
        // The cell's file is tested and opened off this thread; the grid
        // is left once it is shown (onStepped), or loses the cell when
        // the file no longer opens.
        StepRequest request;
        request.what = res::kStepAgain;
        request.invert = m_bInvert;
        request.folder = core().folder();
        request.file = folderPath(m_thumbs[size_t(index)].name);
        request.fileMustOpen = true;
        request.tag = kOpenCellTag;
        m_stepper->Request(request);
        return;
    }
    // The file shown is selected in the grid once found (see Step).
    m_nThumbSelected = std::max(0, CurrentIndex());
    m_displayBits = 2;
    Step(res::kStepAgain, false);
}

void CHeatshelfView::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_bThumbnails && e->button() == Qt::RightButton) {
        const QPoint p = e->position().toPoint() + QPoint(0, GridTopRow() * 70);
        const int index = ThumbAt(p, int(m_thumbs.size()), ThumbColumns(width()), false);
        if (index >= 0) {
            selectThumb(index);
            m_nThumbMenuItem = index;
            CMainFrame* frame = mainFrame();
            if (m_menu == nullptr) {
                m_menu = BuildImageMenu(this, [this](int id, const QString& text) {
                    auto* a = new QAction(text, this);
                    a->setData(id);
                    connect(a, &QAction::triggered, this, [this, id] {
                        if (id == res::ID_RENAME) {
                            OnRename();
                            return;
                        }
                        if (CMainFrame* f = mainFrame())
                            f->RunCommand(id);
                    });
                    return a;
                });
            }
            for (QAction* a : m_menu->actions()) {
                const int id = a->data().toInt();
                if (id != 0 && id != res::ID_RENAME && frame != nullptr)
                    a->setEnabled(frame->QueryCommand(id).IsEnabled());
            }
            m_menu->popup(e->globalPosition().toPoint());
            return;
        }
    }
    CFolderView::mouseReleaseEvent(e);
}

// ---- rename ----

void CHeatshelfView::OnRename()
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

QString CHeatshelfView::ExtensionChangeQuestion(const QString& oldName, const QString& newName)
{
    if (!IsInfraredName(oldName) || IsInfraredName(newName) || newName.isEmpty())
        return QString();
    const QString suffix = QFileInfo(newName).suffix();
    return QStringLiteral("改名为“%1”后，扩展名%2不是红外图像文件的扩展名（.VNI、.VNV、.JPG）：\n"
                          "浏览器不再显示这个文件，也不能再打开它。\n\n仍要改名吗？")
        .arg(newName, suffix.isEmpty() ? QStringLiteral("为空") : QStringLiteral("“.%1”").arg(suffix));
}

QString CHeatshelfView::RenameRefusal(RenameOutcome outcome, const QString& newName)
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

RenameOutcome CHeatshelfView::RenameThumbnail(int index, const QString& newName)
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
    m_thumbCache.Rename(oldPath, newPath);
    // Whether it opens under its new name is known without reading it
    // again, unless the name makes it another kind of file.
    m_openTest->Renamed(oldPath, newPath);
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
    update(ThumbCellRect(index));
    return RenameOutcome::Renamed;
}

} // namespace heatshelf
