/*
 * Runs the chooser a new report starts from, a frameless dialog with its own caption bar and
 * painted frame. FillList puts the empty-report entry in row 0, the new-report entry in row 1 when
 * "NewTemp.rpt" exists, and then the ".rpm" templates. Each selection asks m_reader for the
 * template's layout file. A missing or out-of-date layout is first made anew through a
 * LayoutRewrite and written by m_writer. The layout read is drawn into m_page and scaled into
 * m_preview, which paintEvent draws. "Use wizard" waits until no read or rewrite is pending, hides
 * the chooser, records the conversion and rejects, so RunTemplateChooser can queue it.
 */
#include "template_select_dlg.h"

#include "layout_file.h"
#include "report_wizard_dlg.h"
#include "resource_ids.h"
#include "rpt_app.h"
#include "wizard_dialogs.h"
#include "wizard_state.h"

#include "app_environment.h"

#include "document/document_environment.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "skin/caption.h"
#include "skin/message_box.h"
#include "skin/metrics.h"
#include "skin/skin_colors.h"
#include "skin/skin_scroll_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// Both sizes are in dialog units; the constructor converts them and adds the caption band's height
// to the height.
constexpr int kWidthDu = 363;
constexpr int kHeightDu = 234;

// Caption and frame border share these colours, so the two always match. Active gives a
// pale-to-mid band, inactive a grey-to-muted one. With no skin loaded the default-constructed
// colours are returned.
skin::CaptionColors ChooserCaptionColors(bool active)
{
    skin::CaptionColors c;
    const skin::SkinState* s = skin::CurrentSkin();
    if (s == nullptr)
        return c;
    c.bandFrom = active ? s->m_clrSkinPale : s->m_clrSkinGrey;
    c.bandTo = active ? s->m_clrSkinMid : s->m_clrSkinMuted;
    c.border = {active ? s->m_clrSkinDark : s->m_clrSkinMuted, s->m_clrSkinMid};
    c.text = s->m_clrSkinDark2;
    return c;
}

QColor Background()
{
    const skin::SkinState* s = skin::CurrentSkin();
    // Light grey stands in when no skin is loaded.
    return s != nullptr ? skin::ToQColor(s->m_clrSkinMid) : QColor(Qt::lightGray);
}

} // namespace

CTemplateSelectDlg::CTemplateSelectDlg(QWidget* parent) : CDialog(res::IDD_TEMPLATE_SELECT, parent)
{
    setWindowTitle(QStringLiteral("选择模板"));
    setWindowFlag(Qt::FramelessWindowHint);
    m_caption = new skin::CaptionBar(this, skin::kCloseOnly, &ChooserCaptionColors, []() -> const skin::ImageList* {
        const skin::SkinState* s = skin::CurrentSkin();
        return s != nullptr ? &s->m_ilSkinLarge : nullptr;
    });
    m_caption->setObjectName(QStringLiteral("Caption"));
    m_caption->SetTarget(this);
    connect(m_caption, &skin::CaptionBar::buttonClicked, this, [this](int button) {
        if (button == skin::kCloseButton)
            close();
    });
    // Each control below is offset by this height, so the dialog-unit layout starts under the
    // caption band.
    const int top = skin::CaptionBandHeight();

    m_list = new QListWidget(this);
    SetControlId(m_list, kList);
    PlaceInDialogUnits(m_list, 7, 10, 157, 183, top);
    m_frame = new QGroupBox(this);
    SetControlId(m_frame, kFrame);
    PlaceInDialogUnits(m_frame, 171, 10, 183, 183, top);
    m_previousPage = new QPushButton(QStringLiteral("<-"), this);
    SetControlId(m_previousPage, kPreviousPage);
    PlaceInDialogUnits(m_previousPage, 226, 197, 24, 13, top);
    m_pageText = new QLabel(QStringLiteral("1/1"), this);
    m_pageText->setAlignment(Qt::AlignCenter);
    SetControlId(m_pageText, kPageText);
    PlaceInDialogUnits(m_pageText, 250, 199, 24, 10, top);
    m_nextPage = new QPushButton(QStringLiteral("->"), this);
    SetControlId(m_nextPage, kNextPage);
    PlaceInDialogUnits(m_nextPage, 274, 197, 24, 13, top);
    m_useWizard = new QPushButton(QStringLiteral("使用向导"), this);
    SetControlId(m_useWizard, kUseWizard);
    PlaceInDialogUnits(m_useWizard, 7, 213, 60, 14, top);
    auto* open = new QPushButton(QStringLiteral("打开"), this);
    open->setDefault(true);
    SetControlId(open, kIdOk);
    PlaceInDialogUnits(open, 240, 213, 54, 14, top);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(cancel, kIdCancel);
    PlaceInDialogUnits(cancel, 300, 213, 54, 14, top);
    // The fixed size is the dialog-unit size plus the caption band on top.
    setFixedSize(DialogUnitsX(kWidthDu), top + DialogUnitsY(kHeightDu));

    connect(open, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, &CTemplateSelectDlg::OnSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_useWizard, &QPushButton::clicked, this, &CTemplateSelectDlg::OnUseWizard);
    connect(m_nextPage, &QPushButton::clicked, this, &CTemplateSelectDlg::OnNextPage);
    connect(m_previousPage, &QPushButton::clicked, this, &CTemplateSelectDlg::OnPreviousPage);
    // A layout read that runs long: the thumbnail of the entry selected
    // before goes.
    m_reader.WhenSlow(200, [this] {
        // With m_thumbnailShown false, paintEvent stops drawing m_preview, and the page buttons
        // are hidden until a layout is drawn again.
        m_thumbnailShown = false;
        ShowPageControls(false);
        update();
    });
}

QString CTemplateSelectDlg::TemplateFolder() const
{
    // The trailing slash lets callers append a file name directly.
    return WizardEnvironment().FindProgramFile(QStringLiteral("template")) + QLatin1Char('/');
}

QString CTemplateSelectDlg::NewTemplatePath() const
{
    // The returned path keeps the file name as the folder lists it. It is empty when no such file
    // is found, and each call lists the folder again.
    const QStringList found = QDir(TemplateFolder()).entryList({QStringLiteral("NewTemp.rpt")}, QDir::Files);
    return found.isEmpty() ? QString() : TemplateFolder() + found.first();
}

void CTemplateSelectDlg::FillList()
{
    m_list->clear();
    // Row 0 is always the empty report. Row 1 is the new-report entry only when NewTemp.rpt
    // exists; otherwise it is the first template.
    m_list->addItem(WizardString(res::IDS_EMPTY_REPORT_ENTRY));
    if (!NewTemplatePath().isEmpty())
        m_list->addItem(WizardString(res::IDS_NEW_REPORT_ENTRY));
    // Templates by name; the extension in any case.
    // Listed by bytes: a template named in GBK (copied from an archive made
    // on Windows) is listed with its characters and opens.
    const QString folder = TemplateFolder();
    QStringList names = platform::FileNamesIn(folder, true);
    // Only names ending in ".rpm", in any case, are kept.
    names.removeIf([](const QString& name) { return !name.endsWith(QStringLiteral(".rpm"), Qt::CaseInsensitive); });
    // A stable sort keeps names that differ only in case in the order FileNamesIn gave them.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names) {
        // chopped(4) drops ".rpm" from the shown name. The item keeps the full path for
        // SelectedTemplate.
        auto* item = new QListWidgetItem(platform::ShownFileName(name.chopped(4)), m_list);
        item->setData(Qt::UserRole, folder + name);
    }
}

bool CTemplateSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (const skin::SkinState* s = skin::CurrentSkin())
        SkinWndScroll(m_list, s->m_hSkinScrollBitmap, false);
    // Signals are blocked so that filling the list and selecting row 0 do not run
    // OnSelectionChanged before m_page exists. The wizard button is then set by hand to row 0's
    // state.
    m_list->blockSignals(true);
    FillList();
    m_list->setCurrentRow(0);
    m_list->blockSignals(false);
    m_useWizard->setEnabled(false);
    m_page = MakeThumbnailPage();
    if (m_page.isNull()) {
        // Without its page image the chooser cannot show a template.
        AfxMessageBox(res::IDS_PAGE_IMAGE_FAILED, MB_ICONSTOP);
        // The reject is queued, so it runs from the event loop after OnInitDialog returns rather
        // than inside it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return true;
    }
    m_nCurPage = 0;
    ShowPageControls(false);
    return true;
}

bool CTemplateSelectDlg::IsNewReportEntry() const
{
    // The text is checked as well as the row, because without NewTemp.rpt row 1 holds a template.
    return m_list->currentRow() == 1 && m_list->item(1)->text() == WizardString(res::IDS_NEW_REPORT_ENTRY);
}

QString CTemplateSelectDlg::SelectedTemplate() const
{
    const int row = m_list->currentRow();
    // No selection (-1), the empty report (0) and the new-report entry all give an empty path.
    if (row <= 0 || IsNewReportEntry())
        return {};
    return m_list->item(row)->data(Qt::UserRole).toString();
}

// The preview sits inside the group box, inset by 1 and 8 pixels at left and top and 2 at right
// and bottom; m_preview is scaled to exactly this size.
QRect CTemplateSelectDlg::PreviewRect() const { return m_frame->geometry().adjusted(1, 8, -2, -2); }

void CTemplateSelectDlg::ShowPageControls(bool show)
{
    m_nextPage->setVisible(show);
    m_previousPage->setVisible(show);
    m_pageText->setVisible(show);
}

void CTemplateSelectDlg::OnSelectionChanged()
{
    const int row = m_list->currentRow();
    // State left by the previous entry is cleared first. After m_reader.Drop its pending read is
    // not shown, after clearing m_rewriting its rewrite result is not shown, and with m_layout
    // null DrawLayoutPage draws nothing until the new layout arrives.
    m_layoutDamaged = false;
    // The layout asked for the entry selected before is not shown.
    m_reader.Drop();
    m_rewriting.clear();
    m_layout.reset();
    if (IsNewReportEntry()) {
        m_thumbnailShown = false;
        // NewTemp.rpt may have gone since the list was filled. Selecting row 0 then runs this
        // handler again for the empty report.
        if (NewTemplatePath().isEmpty()) {
            AfxMessageBox(res::IDS_NEW_TEMPLATE_MISSING);
            m_list->setCurrentRow(0);
            return;
        }
        m_useWizard->setEnabled(true);
        ShowPageControls(false);
        update();
        return;
    }
    // Row 0 (empty report) or no selection: there is no thumbnail and no wizard.
    if (row <= 0) {
        m_thumbnailShown = false;
        m_useWizard->setEnabled(false);
        ShowPageControls(false);
        update();
        return;
    }
    m_useWizard->setEnabled(true);
    m_strTemplatePath = SelectedTemplate();
    TheWizardState().strTemplateIniPath = LayoutFilePath(m_strTemplatePath);
    // With rewrite true, the first read of a missing or stale layout leads to a rewrite.
    AskLayout(m_strTemplatePath, true);
}

void CTemplateSelectDlg::AskLayout(const QString& templatePath, bool rewrite)
{
    const QString layoutPath = LayoutFilePath(templatePath);
    // The outer lambda reads the file on the reading thread. The closure it returns does the
    // showing, with the template path and the read captured by value.
    m_reader.Ask([this, templatePath, layoutPath, rewrite]() -> skin::PreviewReader::Show {
        // A layout file that is missing or out of date (or no file at all:
        // a pipe, a folder) is written anew once.
        auto layout = std::make_shared<const LayoutFile>(LayoutFile::Load(layoutPath));
        // A missing "Updated" key counts as 0, so it marks the layout stale just as a missing file
        // does.
        const bool stale = !QFileInfo::exists(layoutPath) || layout->Int(u"System", QStringLiteral("Updated"), 0) == 0;
        LayoutRead read;
        // A null layout tells ShowLayout to rewrite. With rewrite false, the read after a failed
        // rewrite, even a stale layout is shown, so a template that cannot be rewritten is not
        // retried forever.
        if (!rewrite || !stale)
            read.layout = std::move(layout);
        return [this, templatePath, read] { ShowLayout(templatePath, read); };
    });
}

void CTemplateSelectDlg::ShowLayout(const QString& templatePath, const LayoutRead& read)
{
    // A null layout means the reading thread found it missing or stale.
    if (read.layout == nullptr) {
        RewriteLayout(templatePath);
        return;
    }
    m_layout = read.layout;
    m_layoutDamaged = m_layout->IsDamaged();
    // The wizard cannot run on a damaged layout.
    m_useWizard->setEnabled(!m_layoutDamaged);
    // m_nCurPage is kept from the previous template; DrawLayoutPage brings it into this layout's
    // range.
    m_pages = ReadThumbnailPages(*m_layout);
    DrawLayoutPage();
    // Said when the template is chosen, not at the end of a wizard that
    // could not use it; the chooser stays open for another choice. The
    // wizard asked for meanwhile says it itself.
    if (m_layoutDamaged && !m_waitingForLayout)
        AfxMessageBox(res::IDS_TEMPLATE_DAMAGED, MB_ICONSTOP);
}

void CTemplateSelectDlg::RewriteLayout(const QString& templatePath)
{
    // Until this is cleared, IsPreviewPending stays true, so WaitForLayout also waits for the
    // rewrite.
    m_rewriting = templatePath;
    // Those ended are let go of here, never from inside their own ending.
    std::erase_if(m_rewrites, [](const std::unique_ptr<LayoutRewrite>& r) { return r->Ended(); });
    // The callback gets the new layout, or nullopt when the template could not be read.
    const auto made = [this, templatePath](std::optional<platform::IniDocument> layout) {
        if (!layout) {
            // The template cannot be read (said): the layout stays as it
            // was, and is read again.
            if (m_rewriting == templatePath) {
                m_rewriting.clear();
                AskLayout(templatePath, false);
            }
            return;
        }
        // Replaced only by a whole new layout (a failed write leaves the
        // old one); then read again, as it now is.
        const QString layoutPath = LayoutFilePath(templatePath);
        // m_writer is never dropped by a selection, so the file is saved even if the user moves
        // on. The layout is then loaded back from disk, so what is shown is what was written.
        m_writer.AskToo([this, templatePath, layoutPath, ini = std::move(*layout)]() -> skin::PreviewReader::Show {
            platform::IniFile(layoutPath).save(ini);
            LayoutRead read;
            read.layout = std::make_shared<const LayoutFile>(LayoutFile::Load(layoutPath));
            return [this, templatePath, read] {
                // A new selection clears m_rewriting, so a rewrite for a template left behind ends
                // here unshown.
                if (m_rewriting != templatePath)
                    return;
                m_rewriting.clear();
                // A newer read pending on m_reader takes precedence over this result.
                if (SelectedTemplate() == templatePath && !m_reader.Pending())
                    ShowLayout(templatePath, read);
            };
        });
    };
    // m_rewrites owns the rewrite; ended ones are erased at the start of the next RewriteLayout.
    m_rewrites.push_back(std::make_unique<LayoutRewrite>(theApp().GetDocumentEnvironment(), templatePath, made));
}

void CTemplateSelectDlg::DrawLayoutPage()
{
    if (m_layout == nullptr)
        return;
    // The page index wraps. With 3 pages, 3 becomes 0 and -1 becomes 2; with 0 pages the result is
    // 0.
    m_nCurPage = ClampThumbnailPage(m_nCurPage, m_pages.count);
    // The page controls show only for layouts with more than one page.
    ShowPageControls(m_pages.count > 1);
    // The index is shown 1-based: page 0 of 3 reads "1/3".
    m_pageText->setText(QStringLiteral("%1/%2").arg(m_nCurPage + 1).arg(m_pages.count));
    DrawTemplateThumbnail(m_page, *m_layout, m_nCurPage);
    m_thumbnailShown = !m_page.isNull();
    // Reduced by averaging, so that one-pixel lines stay visible.
    if (m_thumbnailShown)
        m_preview = m_page.copy(ThumbnailSourceRect(m_pages)).scaled(PreviewRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void CTemplateSelectDlg::WaitForLayout()
{
    // While the flag is set, ShowLayout does not report a damaged layout, because OnUseWizard
    // reports it itself.
    m_waitingForLayout = true;
    while (IsPreviewPending())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    m_waitingForLayout = false;
}

void CTemplateSelectDlg::OnNextPage()
{
    // There is no bounds check here; DrawLayoutPage wraps the index.
    ++m_nCurPage;
    DrawLayoutPage();
}

void CTemplateSelectDlg::OnPreviousPage()
{
    // Going below page 0 wraps to the last page in DrawLayoutPage.
    --m_nCurPage;
    DrawLayoutPage();
}

void CTemplateSelectDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The order matters: background first, then the preview, then the frame border on top.
    p.fillRect(rect(), Background());
    if (m_thumbnailShown)
        p.drawImage(PreviewRect().topLeft(), m_preview);
    skin::PaintFrameBorder(p, size(), skin::CaptionBandHeight(), ChooserCaptionColors(m_caption->IsActive()));
}

void CTemplateSelectDlg::resizeEvent(QResizeEvent* e)
{
    CDialog::resizeEvent(e);
    // The caption bar is kept the full width of the dialog at its band height.
    m_caption->setGeometry(0, 0, width(), skin::CaptionBandHeight());
}

bool CTemplateSelectDlg::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
        const bool active = e->type() == QEvent::WindowActivate;
        // The caption and, through update, the painted border switch to the active or inactive
        // colours. The list's skin scroll bitmap is set again on each activation.
        m_caption->SetActive(active);
        const skin::SkinState* s = skin::CurrentSkin();
        if (active && s != nullptr)
            SetSkinScrollBitmap(m_list, s->m_hSkinScrollBitmap);
        update();
    }
    return CDialog::event(e);
}

void CTemplateSelectDlg::OnOK()
{
    const int row = m_list->currentRow();
    // With no row selected, a message is shown and the dialog stays open.
    if (row < 0) {
        ShowMessageBox({QStringLiteral("请选择您需要的报表模板!"), QStringLiteral("选择报表模板"), MB_ICONINFORMATION, 0});
        return;
    }
    if (row == 0)
        m_strTemplatePath.clear();
    else if (IsNewReportEntry())
        m_strTemplatePath = TemplateFolder() + QStringLiteral("NewTemp.rpt");
    else
        m_strTemplatePath = SelectedTemplate();
    // When NewTemp.rpt exists, this replaces the path built above with the name as the folder
    // lists it.
    if (IsNewReportEntry() && !NewTemplatePath().isEmpty())
        m_strTemplatePath = NewTemplatePath();
    QDialog::accept();
}

void CTemplateSelectDlg::HideForWizard()
{
    // Past the dialog's own hiding, which would end its modal loop.
    QWidget::setVisible(false);
}

void CTemplateSelectDlg::OnUseWizard()
{
    // This is taken before WaitForLayout, which processes events.
    const bool newReport = IsNewReportEntry();
    // The wizard reads the layout the chooser is reading (or writing anew).
    WaitForLayout();
    // Only templates are checked; selecting the new-report entry clears m_layoutDamaged and reads
    // no layout.
    if (!newReport && m_layoutDamaged) {
        AfxMessageBox(res::IDS_TEMPLATE_DAMAGED, MB_ICONSTOP);
        return;
    }
    HideForWizard();
    CReportWizardDlg wizard(this);
    // Mode 1 is used for the new-report entry and 0 for a template.
    wizard.m_nMode = newReport ? 1 : 0;
    connect(&wizard, &CReportWizardDlg::wizardAbort, this, &CTemplateSelectDlg::OnWizardAbort);
    if (RunWizardDialog(wizard) != kIdOk)
        return;
    if (newReport)
        m_strTemplatePath = NewTemplatePath().isEmpty() ? TemplateFolder() + QStringLiteral("NewTemp.rpt") : NewTemplatePath();
    // The conversion is only recorded here. Mode 2 is used for a new report and 1 for a template;
    // RunTemplateChooser runs it after the chooser has closed.
    m_pendingConversion = Conversion{m_strTemplatePath, TheWizardState().strWizardReportName, newReport ? 2 : 1};
    // Shown for the moment it needs to end its modal loop.
    QWidget::setVisible(true);
    // The chooser ends rejected, so RunTemplateChooser goes by the pending conversion, not by the
    // result.
    QDialog::reject();
}

void CTemplateSelectDlg::OnWizardAbort(int, int)
{
    // The chooser is shown again before rejecting, as in OnUseWizard, so its modal loop can end.
    QWidget::setVisible(true);
    QDialog::reject();
}

TemplateChooserResult RunTemplateChooser()
{
    CTemplateSelectDlg chooser;
    const int result = RunWizardDialog(chooser);
    // The conversion is checked before the result, because the wizard path always ends in reject.
    if (const auto& conversion = chooser.PendingConversion()) {
        // After the new-document step has returned: conversion opens a
        // document of its own.
        const CTemplateSelectDlg::Conversion c = *conversion;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [c] {
                // theAppOrNull means the queued call does nothing if the application object is
                // already gone.
                if (CDI_RptApp* app = theAppOrNull())
                    app->ConvertReportTemplate(c.templatePath, c.reportName, c.mode);
            },
            Qt::QueuedConnection);
        return {};
    }
    if (result != CDialog::kIdOk)
        return {};
    // An accepted dialog with an empty path means an empty report.
    return {true, chooser.m_strTemplatePath};
}
