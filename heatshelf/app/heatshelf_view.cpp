#include "heatshelf_view.h"

#include "category_icons.h"
#include "current_folder.h"
#include "frame_resources.h"
#include "heatshelf_app.h"
#include "palette_table.h"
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

// Changes to the shown folder closer together than this are looked at once
// (a copy of many files, a file written in several closes).
constexpr int kFolderRecheckDelayMs = 150;

} // namespace

CHeatshelfView::CHeatshelfView(const Theme& theme, const PaletteTable& palettes, const QString& programFolder,
                               QWidget* parent)
    : CFolderView(parent), m_theme(theme), m_palettes(palettes), m_openTest(std::make_shared<OpenTest>()),
      m_stepper(std::make_unique<ImageStepper>(std::make_unique<ImageViewCore>(programFolder, m_openTest),
                                               std::make_unique<ImageViewCore>(programFolder, m_openTest))),
      m_grid(std::make_unique<ThumbnailGrid>(*this, theme, palettes, programFolder, *m_stepper, *m_openTest, [this] {
          if (CMainFrame* frame = mainFrame())
              frame->RecalcPaneLayout();
          else
              startTimer2();
      }))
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
    connect(m_stepper.get(), &ImageStepper::stepped, this, &CHeatshelfView::onStepped);
    m_folderRecheck.setSingleShot(true);
    m_folderRecheck.setInterval(kFolderRecheckDelayMs);
    connect(&m_folderRecheck, &QTimer::timeout, this, &CHeatshelfView::followFolderChange);
    connect(&m_folderWatch, &FolderChangeWatch::changed, this, [this] {
        if (!m_grid->IsActive())
            m_folderRecheck.start();
    });
    connect(m_cboPalette, qOverload<int>(&QComboBox::activated), this, [this](int) {
        m_bPaletteChosen = true;
        Step(res::kStepAgain, false);
    });
    connect(m_sldLevel, &CRangeSlider::thumbMoved, this, &CHeatshelfView::OnLevelSpan);
    connect(m_lstCategories, &QTreeWidget::itemClicked, this, [this] { OnCategoryClick(); });
    connect(m_lstCategories, &QTreeWidget::itemDoubleClicked, this, [this] { OnCategoryDblClk(); });
    OnInitialUpdate();
}

CHeatshelfView::~CHeatshelfView()
{
    // The workers' results must not reach a half-destroyed view.
    m_grid.reset();
    disconnect(m_stepper.get(), nullptr, this, nullptr);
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
    if (force)
        m_grid->ForgetPlace();
    bool leavingGrid = false;
    // Left before the grid found the file it was to select (a slow card):
    // that file is shown again, at once.
    QString notFoundYet;
    if (what == res::kStepAgain) {
        if (m_displayBits != 2) {
            if (m_grid->IsActive()) {
                leavingGrid = true;
                notFoundYet = m_grid->WaitingToSelect();
                m_grid->Leave();
                startTimer2();
            }
        } else {
            m_bAtLast = m_bAtFirst = m_bNoFile = true;
            const WalkResult& walk = core().walk();
            if (!m_grid->IsActive() && !force && !walk.current.isEmpty() && (walk.index >= 0 || !walk.placed)) {
                // Back from the single image: its file is selected in the
                // grid and scrolled to once found (its place among the
                // files that open is its cell). A file opened whose place
                // is still being found (a slow card) has no cell yet:
                // none is selected until its own comes.
                m_grid->ComeBackTo(walk.current, walk.index);
            }
            if (!m_grid->IsActive() || force) {
                m_grid->Activate();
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
    bool showFirst = false;
    if (leavingGrid && core().currentFile().isEmpty() && !notFoundYet.isEmpty()) {
        // Its place among the files before it is found after it shows.
        core().SetCurrentFile(folderPath(notFoundYet));
        showFirst = true;
    }
    if ((leavingGrid || m_fileGiven) && !core().currentFile().isEmpty())
        given = core().currentFile();
    m_fileGiven = false;
    // Without a current file a step is the first file (a step waiting for
    // one under way goes on from the file that one shows).
    if (core().currentFile().isEmpty() && !m_stepper->IsBusy())
        what = res::kStepFirst;
    if (m_grid->IsActive()) {
        m_stepper->Cancel();
        if (force)
            m_grid->ClearSelection();
        else
            m_grid->KeepSelection();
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
    request.showFirst = showFirst;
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
        if (!m_grid->IsActive())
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
        if (m_grid->IsActive())
            m_grid->Stop();
        m_grid->ForgetPlace();
        m_displayBits = 1;
        startTimer2();
        if (CMainFrame* frame = mainFrame())
            frame->FollowFolder(core().folder());
        tell(platform::OpenRefusal::None);
    }
    if (answer.tag == kOpenCellTag) {
        const QString name = QFileInfo(answer.file).fileName();
        if (!m_grid->IsActive() || folderPath(name) != answer.file)
            return; // the grid was left meanwhile
        if (answer.refused) {
            // The cell's own file or nothing: one that no longer opens
            // leaves the grid, and the status bar says why.
            m_grid->RemoveFile(name);
            if (CMainFrame* frame = mainFrame(); frame != nullptr && frame->StatusBarCtrl() != nullptr)
                frame->StatusBarCtrl()->SetPaneText(0, platform::OpenRefusalText(answer.why, answer.file));
            return;
        }
        m_grid->Leave();
        startTimer2();
        m_displayBits = 1;
    }
    if (m_grid->IsActive())
        return;
    watchShownFolder();
    // The file shown was changed or removed by another program: said once,
    // after this step has drawn what is shown now. Not when the view was
    // following the folder's changes: it shows them as they come, as the
    // grid does.
    const std::optional<ShownFileChange>& change = core().shownFileChange();
    if (change && !answer.folderChanged) {
        const QString text = ShownFileChangeText(*change);
        QTimer::singleShot(0, this, [text] { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
    }
    takeWalkFlags();
    RenderCurrent();
    OnCategoryClick();
    startTimer1();
}

void CHeatshelfView::watchShownFolder()
{
    if (m_folderWatch.Folder() != core().folder())
        m_folderWatch.SetFolder(core().folder());
}

void CHeatshelfView::followFolderChange()
{
    if (m_grid->IsActive() || core().folder().isEmpty())
        return;
    StepRequest request;
    request.what = res::kStepAgain;
    request.invert = m_bInvert;
    request.folder = core().folder();
    request.folderChanged = true;
    m_stepper->Request(request);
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
    if (m_grid->IsActive()) {
        renderThumbnails();
        return;
    }
    m_photoPicture = QImage();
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
        // Kept as it is drawn, opaque: no paint converts it.
        if (!core().photo().isNull())
            m_photoPicture = core().photo().convertToFormat(QImage::Format_RGB32);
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

void CHeatshelfView::SetRenameListener(std::function<void(const QString& from, const QString& to)> listener)
{
    m_grid->renamed = std::move(listener);
}

void CHeatshelfView::OnCategoryClick()
{
    const QList<QTreeWidgetItem*> chosen = m_lstCategories->selectedItems();
    if (chosen.isEmpty())
        return;
    m_nCategory = m_lstCategories->indexOfTopLevelItem(chosen.first());
    m_lstResults->clear();
    m_hdrResults->m_titles.clear();
    const bool shown = core().imageShown() && !m_grid->IsActive();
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
    if (m_grid->IsActive())
        m_grid->Resized(e->oldSize());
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

void CHeatshelfView::renderThumbnails()
{
    showControls(false);
    m_grid->Start();
}

void CHeatshelfView::Scroll(bool vertical, int, int)
{
    if (vertical)
        m_grid->Scrolled();
}

bool CHeatshelfView::event(QEvent* e)
{
    // Back from another program: the grid's folder may have changed where
    // no watch reaches (a network share).
    if (e->type() == QEvent::WindowActivate) {
        m_grid->WindowActivated();
        if (!m_grid->IsActive() && !core().folder().isEmpty())
            m_folderRecheck.start();
    }
    if (e->type() == QEvent::ToolTip && m_grid->ToolTip(static_cast<QHelpEvent*>(e)))
        return true;
    return CFolderView::event(e);
}

// ---- mouse ----

void CHeatshelfView::wheelEvent(QWheelEvent* e)
{
    if (!m_grid->Wheel(e))
        CFolderView::wheelEvent(e);
}

void CHeatshelfView::mousePressEvent(QMouseEvent* e)
{
    if (m_grid->IsActive() && e->button() == Qt::LeftButton) {
        const int index = m_grid->CellAt(e->position().toPoint(), false);
        if (index >= 0)
            m_grid->Select(index);
    }
    CFolderView::mousePressEvent(e);
}

void CHeatshelfView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        CFolderView::mouseDoubleClickEvent(e);
        return;
    }
    if (m_grid->IsActive()) {
        const int index = m_grid->CellAt(e->position().toPoint(), true);
        if (index < 0)
            return;
        // The cell's file is tested and opened off this thread; the grid
        // is left once it is shown (onStepped), or loses the cell when
        // the file no longer opens.
        StepRequest request;
        request.what = res::kStepAgain;
        request.invert = m_bInvert;
        request.folder = core().folder();
        request.file = folderPath(m_grid->Thumbs()[size_t(index)].name);
        request.fileMustOpen = true;
        request.tag = kOpenCellTag;
        m_stepper->Request(request);
        return;
    }
    // The file shown is selected in the grid once found (see Step).
    m_grid->SetSelectedIndex(std::max(0, CurrentIndex()));
    m_displayBits = 2;
    Step(res::kStepAgain, false);
}

void CHeatshelfView::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_grid->IsActive() && e->button() == Qt::RightButton) {
        const int index = m_grid->CellAt(e->position().toPoint(), false);
        if (index >= 0) {
            m_grid->ContextClicked(index);
            CMainFrame* frame = mainFrame();
            if (m_menu == nullptr) {
                m_menu = BuildImageMenu(this, [this](int id, const QString& text) {
                    auto* a = new QAction(text, this);
                    a->setData(id);
                    connect(a, &QAction::triggered, this, [this, id] {
                        if (id == res::ID_RENAME) {
                            m_grid->OnRename();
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

} // namespace heatshelf
