/*
 * Builds the batch command's dialogs in Qt code, along with the file and folder choosers they
 * call. Each dialog lays out its own controls and tags them with numeric ids, so CDialog lookups
 * such as GetDlgItem(kIdOk) can find them. DoDataExchange moves values between the controls and
 * the public members. The later dialogs share one Back / Next-or-OK / Cancel row: Back and Next
 * both close with OK, and m_next records which one was pressed. Every pick of files, a folder or a
 * template goes through BatchFileChoosers, and the picked path is written to the application's
 * settings so the next pick starts there.
 */
#include "batch_dialogs.h"

#include "resource_ids.h"
#include "rpt_app.h"
#include "string_table.h"

#include "irimage/ir_file_dlg.h"
#include "platform/dialog_folder.h"
#include "platform/ini_file.h"
#include "platform/settings.h"
#include "skin/file_dialog_listed_show.h"
#include "skin/file_filters.h"
#include "skin/file_type_names.h"
#include "skin/message_box.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The batch file filter is the same text as the infrared image filter, so both selections offer
// the same file types.
const char* const kBatchFileFilter = kIRFileFilter;
const char* const kTemplateFilter = "report template (*.rpm)";

namespace {

// Builds the default choosers on the system's file dialogs; each lambda returns an empty result
// when the dialog is cancelled.
BatchChoosers SystemChoosers()
{
    BatchChoosers c;
    c.openFiles = [](QWidget* parent, const QString& filter, int& filterIndex, const QString& folder) {
        const QStringList filters = skin::FileDialogFilters(filter);
        QFileDialog dlg(parent, QString(), folder);
        skin::NameFileTypesByName(dlg);
        dlg.setNameFilters(filters);
        dlg.setFileMode(QFileDialog::ExistingFiles);
        dlg.setOption(QFileDialog::ReadOnly, false);
        // filterIndex is 1-based, so 2 selects filters[1]; 0 or a value past the end leaves the
        // filter the dialog chose itself.
        if (filterIndex >= 1 && filterIndex <= filters.size())
            dlg.selectNameFilter(filters[filterIndex - 1]);
        // On cancel, filterIndex is returned untouched.
        if (skin::ExecFileDialog(dlg) != QDialog::Accepted)
            return QStringList();
        // indexOf gives -1 for a filter not in the list, so the sum is 0, which the next check
        // raises to 1. For example, choosing the third filter gives 2 + 1 = 3.
        filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
        if (filterIndex < 1)
            filterIndex = 1;
        return dlg.selectedFiles();
    };
    c.chooseFolder = [](QWidget* parent, const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    };
    c.openTemplate = [](QWidget* parent, const QString& filter, const QString& folder) {
        return skin::GetOpenFileName(parent, QString(), folder, skin::FileDialogFilter(filter));
    };
    return c;
}

// A control's id, as CDialog::GetDlgItem finds it.
void Tag(QWidget* control, int id)
{
    control->setProperty("controlId", id);
    control->setObjectName(QString::number(id));
}

// Adds the two radio buttons in order, so the first is tagged IDC_BATCH_FIRST and the second
// IDC_BATCH_FIRST + 1. The group belongs to owner, and the new layout is installed on box.
QButtonGroup* RadioGroup(QWidget* owner, QGroupBox* box, const char* first, const char* second)
{
    auto* group = new QButtonGroup(owner);
    auto* layout = new QVBoxLayout(box);
    int id = res::IDC_BATCH_FIRST;
    for (const char* text : {first, second}) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        Tag(radio, id);
        group->addButton(radio);
        layout->addWidget(radio);
        ++id;
    }
    return group;
}

// The button row of the later dialogs: Back, then Next or OK, then Cancel.
QHBoxLayout* BackNextCancel(CDialog* dlg, QPushButton*& back, QPushButton*& next, const char* nextText,
                            QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    back = new QPushButton(QStringLiteral("上一步"), dlg);
    next = new QPushButton(QString::fromUtf8(nextText), dlg);
    cancel = new QPushButton(QStringLiteral("取消"), dlg);
    // Next is the default button, so Enter presses it.
    next->setDefault(true);
    Tag(back, res::IDC_BATCH_BACK);
    Tag(next, CDialog::kIdOk);
    Tag(cancel, CDialog::kIdCancel);
    row->addWidget(back);
    row->addWidget(next);
    row->addWidget(cancel);
    // Only Next and Cancel are connected here; each dialog connects Back to its own OnBack.
    QObject::connect(next, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return row;
}

QPushButton* Button(QWidget* owner, int id, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), owner);
    Tag(b, id);
    return b;
}

} // namespace

// The chooser set is built once, on the first call. Because callers get a reference, a replacement
// assigned through it is used by every later dialog.
BatchChoosers& BatchFileChoosers()
{
    static BatchChoosers choosers = SystemChoosers();
    return choosers;
}

// ---- type

CBatchTypeDlg::CBatchTypeDlg(QWidget* parent) : CDialog(res::IDD_BATCH_TYPE, parent)
{
    setWindowTitle(QStringLiteral("选择类型"));
    auto* box = new QGroupBox(QStringLiteral("批处理类型"), this);
    // The first button is the one that matches m_type 0 (reports), as the header's comment on
    // m_type gives it.
    m_group = RadioGroup(this, box, "生成报表", "生成图片");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(QStringLiteral("下一步"), QDialogButtonBox::AcceptRole);
    next->setDefault(true);
    SetControlId(next, kIdOk);
    SetControlId(buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole), kIdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

bool CBatchTypeDlg::DoDataExchange(bool save)
{
    if (save)
        m_type = RadioValue(m_group);
    else
        SetRadioValue(m_group, m_type);
    return true;
}

// ---- files and folder

CBatchSettingDlg::CBatchSettingDlg(QWidget* parent) : CDialog(res::IDD_BATCH_SETTING, parent)
{
    setWindowTitle(QStringLiteral("批处理设置..."));
    auto* box = new QGroupBox(QStringLiteral("选择图片"), this);
    m_list = new QListWidget(box);
    // Extended selection lets OnDelete remove several rows in one press.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetControlId(m_list, res::IDC_BATCH_LIST);
    QPushButton* select = Button(box, res::IDC_BATCH_SELECT, "选择");
    QPushButton* remove = Button(box, res::IDC_BATCH_DELETE, "删除");
    auto* side = new QVBoxLayout;
    side->addWidget(select);
    side->addWidget(remove);
    side->addStretch();
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->addWidget(m_list, 1);
    boxLayout->addLayout(side);

    m_folderEdit = new QLineEdit(this);
    SetControlId(m_folderEdit, res::IDC_BATCH_FOLDER);
    QPushButton* savePath = Button(this, res::IDC_BATCH_SAVE_PATH, "存储路径");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(savePath);

    QPushButton *back, *next, *cancel;
    auto* buttons = BackNextCancel(this, back, next, "下一步", cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(folderRow);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(select, &QPushButton::clicked, this, &CBatchSettingDlg::OnSelect);
    connect(remove, &QPushButton::clicked, this, &CBatchSettingDlg::OnDelete);
    connect(savePath, &QPushButton::clicked, this, &CBatchSettingDlg::OnSavePath);
    connect(back, &QPushButton::clicked, this, &CBatchSettingDlg::OnBack);
}

bool CBatchSettingDlg::OnInitDialog()
{
    // The list is rebuilt from *m_files each time the dialog opens, so returning to this step
    // shows the command's current list. With a null m_files the list stays empty and Next stays
    // disabled.
    m_list->clear();
    if (m_files != nullptr)
        m_list->addItems(*m_files);
    UpdateNext();
    return CDialog::OnInitDialog();
}

bool CBatchSettingDlg::DoDataExchange(bool save)
{
    if (save)
        m_folder = m_folderEdit->text();
    else
        m_folderEdit->setText(m_folder);
    return true;
}

void CBatchSettingDlg::UpdateNext()
{
    // kIdOk finds the Next button tagged in BackNextCancel, which is enabled only while at least
    // one file is listed.
    if (QWidget* next = GetDlgItem(kIdOk))
        next->setEnabled(m_list->count() > 0);
}

void CBatchSettingDlg::OnSelect()
{
    CDI_RptApp& app = theApp();
    platform::IniFile ini(app.FieldIniPath());
    // Uses 1 when the key is absent. The index is written back only after a non-empty pick.
    int filterIndex = ini.readInt(u"SysSet", u"FileType", 1);
    const QStringList chosen =
        BatchFileChoosers().openFiles(this, QString::fromUtf8(kBatchFileFilter), filterIndex,
                                      platform::ProposedFolder(app.m_picPath));
    if (chosen.isEmpty())
        return;
    ini.writeString(u"SysSet", u"FileType", QString::asprintf("%d", filterIndex));
    m_list->addItems(chosen); // the same file twice is listed twice
    // The last file added: the next selection opens beside it.
    app.m_picPath = chosen.last();
    app.GetSettings().writeString(QStringLiteral("PicPath"), QStringLiteral("PicPath"), app.m_picPath);
    UpdateNext();
}

void CBatchSettingDlg::OnDelete()
{
    QList<int> rows;
    // Each selected row is collected, then sorted from highest to lowest, so earlier removals do
    // not shift rows still to be removed. With rows 1 and 3, row 3 is taken first; ascending order
    // would take row 1 first and move the old row 3 to row 2.
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // takeItem hands the item over without freeing it, so it is deleted here.
    for (int row : rows)
        delete m_list->takeItem(row);
    UpdateNext();
}

void CBatchSettingDlg::OnSavePath()
{
    CDI_RptApp& app = theApp();
    const QString folder = BatchFileChoosers().chooseFolder(
        this, LoadStringRes(res::IDS_CHOOSE_SAVE_PATH), platform::ProposedFolder(app.m_savePath, platform::FolderUse::Write));
    if (folder.isEmpty())
        return;
    // The edit shows native separators. DoDataExchange(true) then copies that text into m_folder,
    // so the saved path has the same form.
    m_folderEdit->setText(QDir::toNativeSeparators(folder));
    DoDataExchange(true);
    app.m_savePath = m_folder;
    app.GetSettings().writeString(QStringLiteral("SavePath"), QStringLiteral("SavePath"), app.m_savePath);
}

void CBatchSettingDlg::OnOK()
{
    // The folder may have been typed rather than chosen, so it is checked at the moment OK is
    // pressed.
    DoDataExchange(true);
    // Nothing is written to a folder that is not there.
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        AfxMessageBox(res::IDS_BATCH_NO_FOLDER, MB_ICONEXCLAMATION);
        return;
    }
    // The command's list is replaced only after the folder check passes. OnBack never copies it,
    // so additions and removals made before Back are not kept.
    if (m_files != nullptr) {
        m_files->clear();
        for (int i = 0; i < m_list->count(); ++i)
            *m_files << m_list->item(i)->text();
    }
    m_next = 1;
    CDialog::OnOK();
}

void CBatchSettingDlg::OnBack()
{
    // Back also closes with OK, so the data is exchanged, but it skips the folder check.
    m_next = 0;
    CDialog::OnOK();
}

// ---- pictures

void PaintPalettePreview(QPainter& painter, const QRect& area, const std::uint8_t* palette, int index)
{
    // A null palette or an index outside 0 to 15 draws nothing.
    if (palette == nullptr || index < 0 || index > 15)
        return;
    const int height = area.height();
    for (int i = 1; i <= 255; ++i) {
        // Each entry takes 4 bytes: i = 1 reads entry 254 at byte 1016, and i = 255 reads entry 0,
        // the bottom line.
        const std::uint8_t* entry = palette + 4 * (255 - i);
        painter.setPen(QColor(entry[2], entry[1], entry[0]));
        // Integer division: with a height of 128, i = 2 and i = 3 both land 1 pixel below the top,
        // so neighbouring lines can share a row.
        const int y = area.top() + i * height / 256;
        painter.drawLine(area.left(), y, area.right(), y);
    }
}

PalettePreview::PalettePreview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(40, 128);
}

void PalettePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With no application object the widget paints nothing.
    const CDI_RptApp* app = theAppOrNull();
    if (app == nullptr)
        return;
    PaintPalettePreview(painter, rect(), app->GetPalette(m_index), m_index);
}

CBatchPicSetDlg::CBatchPicSetDlg(QWidget* parent) : CDialog(res::IDD_BATCH_PICTURE, parent)
{
    setWindowTitle(QStringLiteral("设置图片批处理"));
    auto* kind = new QGroupBox(QStringLiteral("转换类型"), this);
    m_group = RadioGroup(this, kind, "带色标", "不带色标");
    auto* barBox = new QGroupBox(QStringLiteral("色标类型"), this);
    m_combo = new QComboBox(barBox);
    SetControlId(m_combo, res::IDC_BATCH_PALETTE);
    m_preview = new PalettePreview(barBox);
    SetControlId(m_preview, res::IDC_PALETTE_PREVIEW);
    auto* barLayout = new QHBoxLayout(barBox);
    barLayout->addWidget(m_combo, 1, Qt::AlignTop);
    barLayout->addWidget(m_preview);
    if (const CDI_RptApp* app = theAppOrNull()) {
        // Adds names up to the smaller of the palette count and the name count, so a combo index
        // is also a palette index.
        for (int i = 0; i < app->GetPaletteCount() && i < app->m_paletteNames.size(); ++i)
            m_combo->addItem(app->m_paletteNames[i]);
    }
    if (m_combo->count() > 0)
        m_combo->setCurrentIndex(0);
    // The preview follows the combo. An index of -1 from an emptied combo falls in
    // PaintPalettePreview's draw-nothing case.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_preview->m_index = index;
        m_preview->update();
    });

    QPushButton *back, *ok, *cancel;
    auto* buttons = BackNextCancel(this, back, ok, "确定", cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kind);
    layout->addWidget(barBox, 1);
    layout->addLayout(buttons);
    connect(back, &QPushButton::clicked, this, &CBatchPicSetDlg::OnBack);
}

bool CBatchPicSetDlg::DoDataExchange(bool save)
{
    if (save)
        m_barChoice = RadioValue(m_group);
    else
        SetRadioValue(m_group, m_barChoice);
    return true;
}

void CBatchPicSetDlg::OnOK()
{
    // This is -1 when the combo has no palettes.
    m_palette = m_combo->currentIndex();
    m_next = 1;
    CDialog::OnOK();
}

void CBatchPicSetDlg::OnBack()
{
    m_next = 0;
    CDialog::OnOK();
}

// ---- template

CTemplatePathDlg::CTemplatePathDlg(QWidget* parent) : CDialog(res::IDD_TEMPLATE_PATH, parent)
{
    setWindowTitle(QStringLiteral("选择模板路径"));
    auto* box = new QGroupBox(QStringLiteral("模板"), this);
    m_edit = new QLineEdit(box);
    SetControlId(m_edit, res::IDC_TEMPLATE_PATH);
    QPushButton* choose = Button(box, res::IDC_CHOOSE_TEMPLATE, "选择模板");
    auto* row = new QHBoxLayout(box);
    row->addWidget(m_edit, 1);
    row->addWidget(choose);
    QPushButton *back, *ok, *cancel;
    auto* buttons = BackNextCancel(this, back, ok, "确定", cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    resize(480, 140);
    connect(choose, &QPushButton::clicked, this, &CTemplatePathDlg::OnChoose);
    connect(back, &QPushButton::clicked, this, &CTemplatePathDlg::OnBack);
}

bool CTemplatePathDlg::DoDataExchange(bool save)
{
    if (save)
        m_path = m_edit->text();
    else
        m_edit->setText(m_path);
    return true;
}

void CTemplatePathDlg::OnChoose()
{
    CDI_RptApp& app = theApp();
    const QString path =
        BatchFileChoosers().openTemplate(this, QString::fromUtf8(kTemplateFilter),
                                         platform::ProposedFolder(app.m_templatePath, platform::FolderUse::Read,
                                                                  app.GetAppDirectory() + QStringLiteral("/template")));
    if (path.isEmpty())
        return;
    m_edit->setText(QDir::toNativeSeparators(path));
    // The application keeps the path as the chooser returned it, while the edit shows it with
    // native separators.
    app.m_templatePath = path;
    app.GetSettings().writeString(QStringLiteral("TemplatePath"), QStringLiteral("TemplatePath"),
                                  app.m_templatePath);
}

void CTemplatePathDlg::OnOK()
{
    DoDataExchange(true);
    // isFile is false for an empty path or a folder, so the dialog stays open and shows the
    // message.
    if (!QFileInfo(m_path).isFile()) {
        AfxMessageBox(res::IDS_TEMPLATE_NOT_FOUND, MB_ICONEXCLAMATION);
        return;
    }
    m_next = 1;
    CDialog::OnOK();
}

void CTemplatePathDlg::OnBack()
{
    // As in the other steps, Back ends with OK so that m_path is still exchanged.
    m_next = 0;
    CDialog::OnOK();
}
