/*
 * Builds a non-native file dialog for infrared image files, with a preview panel below the file
 * list that holds a picture area, read-only date, time, size and remark fields, and a voice-play
 * button. Each change of the current file schedules PreviewSelection, which gives ReadFile to the
 * PreviewReader. ReadFile extracts the file's parts into scratch files. The callback the task
 * returns stores the Read in m_shown and calls ShowRead, which fills the fields and draws through
 * ShowPreview. ClearPanel blanks everything when no single file is previewed or a read is slow,
 * and accept refuses several typed names when only one existing file may be chosen.
 */
#include "irimage/ir_file_dlg.h"

#include "irimage/ir_strings.h"

#include "document/document_environment.h"

#include "platform/codepage.h"
#include "platform/dialog_folder.h"
#include "platform/dib_image.h"
#include "platform/ini_file.h"
#include "platform/regular_file.h"
#include "platform/voice_player.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "skin/file_filters.h"
#include "skin/file_type_names.h"

namespace {

// The fixed preview size in pixels. ClearPanel and ShowPreview build m_preview at exactly this
// size, so ShowPreview's split gives two 160x160 halves.
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 160;
// A preview read for longer is a slow one (a card, a network folder).
constexpr int kSlowReadMs = 150;

} // namespace

CIRFileDlg::CIRFileDlg(DocumentEnvironment& env, bool open, const QString& defaultExt, const QString& fileName,
                       const QString& filter, QWidget* parent)
    : QFileDialog(parent), m_env(env)
{
    // Types by the files' names: listing a folder reads none of its files.
    skin::NameFileTypesByName(*this);
    // The panel added to the dialog's grid layout below and the fileNameEdit lookup in
    // TypedNameCount both depend on Qt's own widget dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setDefaultSuffix(defaultExt);
    setNameFilters(skin::FileDialogFilters(filter));
    setWindowTitle(IRString(env, ir_string::kFileDialogTitle));
    setSizeGripEnabled(true);
    if (!fileName.isEmpty())
        selectFile(fileName);

    auto* box = new QGroupBox(QStringLiteral("图像属性"), this);
    auto* grid = new QGridLayout(box);
    m_picture = new QLabel(box);
    m_picture->setObjectName(QStringLiteral("181"));
    m_picture->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_picture->setFrameShape(QFrame::StyledPanel);
    // The picture spans row 0 across four columns. The fields fill rows 1 to 3 in columns 0 and 1,
    // and the play button and remark sit in columns 2 and 3 beside them.
    grid->addWidget(m_picture, 0, 0, 1, 4);
    // Adds a label in column 0 and a read-only edit in column 1 of the given row, and names the
    // edit by its numeric id; FieldText returns the same texts by id.
    const auto field = [&](int row, const char* label, int id) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), box), row, 0);
        auto* edit = new QLineEdit(box);
        edit->setReadOnly(true);
        edit->setObjectName(QString::number(id));
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_date = field(1, "采集日期:", kDate);
    m_time = field(2, "采集时间:", kTime);
    m_size = field(3, "图像尺寸:", kSize);
    m_play = new QPushButton(QStringLiteral("播放语音"), box);
    m_play->setObjectName(QStringLiteral("182"));
    // Stays disabled until ShowRead finds a file with sound.
    m_play->setEnabled(false);
    grid->addWidget(m_play, 1, 2, 1, 2);
    m_remark = new QPlainTextEdit(box);
    m_remark->setReadOnly(true);
    m_remark->setObjectName(QString::number(kRemark));
    m_remark->setMaximumHeight(70);
    grid->addWidget(m_remark, 2, 2, 2, 2);
    // The non-native dialog lays its controls out in a grid: the panel
    // goes below them, across the whole width.
    if (auto* layout = qobject_cast<QGridLayout*>(this->layout()))
        layout->addWidget(box, layout->rowCount(), 0, 1, layout->columnCount());

    connect(m_play, &QPushButton::clicked, this, &CIRFileDlg::OnPlayVoice);
    // The file-name field follows the list's selection only after this
    // notification: the selection is read once the event is done.
    connect(this, &QFileDialog::currentChanged, this,
            [this](const QString&) { QTimer::singleShot(0, this, [this] { PreviewSelection(selectedFiles()); }); });
    // While a slow card is read, the panel no longer shows the file
    // selected before.
    m_reader.WhenSlow(kSlowReadMs, [this] { ClearPanel(); });
    // The panel starts blank before any file is selected.
    ClearPanel();
    resize(900, 720);
}

CIRFileDlg::~CIRFileDlg() = default;

// Also resets m_photoError. It leaves m_shown and m_lastPreviewed alone, so ShowRead can still
// redraw the last read later.
void CIRFileDlg::ClearPanel()
{
    m_play->setEnabled(false);
    m_date->clear();
    m_time->clear();
    m_size->clear();
    m_remark->clear();
    m_photoError = platform::CDibImage::kPicErrorNone;
    m_preview = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    m_preview.fill(palette().color(QPalette::Window));
    m_picture->setPixmap(QPixmap::fromImage(m_preview));
}

// Uses only env, the path and a scratch folder of its own, and returns everything the panel needs.
// The Read keeps the scratch files alive, which lets the voice be played from them later. When the
// folder cannot be made or the extraction fails, opened is false and the other fields keep their
// defaults.
CIRFileDlg::Read CIRFileDlg::ReadFile(DocumentEnvironment& env, const QString& path)
{
    Read read;
    auto files = std::make_shared<IRScratchFiles>(env);
    read.files = files;
    // Comes from the file's modification time, not from the image; ShowRead splits it into the
    // date and time fields.
    read.modified = QFileInfo(path).lastModified();
    read.opened = files->IsValid() && ExtractIRFileParts(env, path, *files, read.parts);
    if (!read.opened)
        return read;
    read.image = platform::ReadPictureFile(files->IrBmp());
    // The BMP is used when ExtractIRFileParts saved one, otherwise the JPEG.
    const QString photoPath = read.parts.photoIsBmp ? files->PhotoBmp() : files->PhotoJpg();
    // A photo beyond the picture bound is refused by its size (photoError)
    // and the image alone is shown.
    if (read.parts.photo[2] != 0 || QFileInfo::exists(photoPath))
        read.photo = platform::ReadPictureFile(photoPath, &read.photoError);
    if (read.parts.hasRemark) {
        QByteArray remark;
        // Reads at most kMaxRemarkFileBytes and decodes them as GBK text.
        platform::ReadRegularFile(files->Remark(), kMaxRemarkFileBytes, &remark);
        read.remark = platform::fromGbk(remark);
    }
    return read;
}

// Only a single selected file is previewed; none or several drop the pending read, forget the last
// path and clear the panel. A folder or unreadable file keeps whatever is shown. Selecting the
// same path again redraws from m_shown unless its read is still pending, so the file is not
// extracted twice.
void CIRFileDlg::PreviewSelection(const QStringList& selected)
{
    if (selected.size() != 1) {
        m_reader.Drop();
        m_lastPreviewed.clear();
        ClearPanel();
        return;
    }
    const QString path = selected.front();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return;
    if (path == m_lastPreviewed) {
        // Asked already: shown, or to be shown when its read is done.
        if (!m_reader.Pending())
            ShowRead();
        return;
    }
    m_lastPreviewed = path;
    ++m_extractions;
    // The task captures env by reference and the path by value. The Show it returns moves the
    // finished Read into m_shown.
    m_reader.Ask([this, &env = m_env, path]() -> skin::PreviewReader::Show {
        auto read = std::make_shared<Read>(ReadFile(env, path));
        return [this, read] {
            m_shown = std::move(*read);
            ShowRead();
        };
    });
}

// A failed read clears the panel. Otherwise the play button follows hasSound and the size reads,
// for example, "640 * 480".
void CIRFileDlg::ShowRead()
{
    if (!m_shown.opened) {
        ClearPanel();
        return;
    }
    m_play->setEnabled(m_shown.parts.hasSound != 0);
    m_date->setText(m_shown.modified.toString(QStringLiteral("yyyy-MM-dd")));
    m_time->setText(m_shown.modified.toString(QStringLiteral("HH:mm:ss")));
    m_size->setText(QStringLiteral("%1 * %2").arg(m_shown.parts.width).arg(m_shown.parts.height));
    m_remark->setPlainText(m_shown.remark);
    ShowPreview();
}

// Starts from a blank image filled with the window colour. With a photo, the infrared image goes
// in the left half and the photo in the right half; without one, the image takes the whole area.
// Each picture is scaled to fit its box, keeps its aspect ratio and is centred: a 640x480 image in
// a 160x160 box becomes 160x120 at offset (0, 20).
void CIRFileDlg::ShowPreview()
{
    m_preview = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    m_preview.fill(palette().color(QPalette::Window));
    const QImage& image = m_shown.image;
    const QImage& photo = m_shown.photo;
    m_photoError = m_shown.photoError;
    QRect area = m_preview.rect();
    QPainter painter(&m_preview);
    const auto drawFitted = [&](const QImage& picture, const QRect& box) {
        if (picture.isNull())
            return;
        const QSize size = picture.size().scaled(box.size(), Qt::KeepAspectRatio);
        const QRect target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                           size.width(), size.height());
        painter.drawImage(target, picture);
    };
    if (!photo.isNull()) {
        const QRect left(area.x(), area.y(), area.width() / 2, area.height());
        // left.right() is its last column, so the right half starts just after it and takes the
        // remaining width, which also covers an odd width.
        const QRect right(left.right() + 1, area.y(), area.width() - left.width(), area.height());
        drawFitted(image, left);
        drawFitted(photo, right);
    } else {
        drawFitted(image, area);
    }
    painter.end();
    m_picture->setPixmap(QPixmap::fromImage(m_preview));
}

// Plays only for an opened read with sound; the voice file lies in that read's scratch folder,
// which m_shown keeps alive.
void CIRFileDlg::OnPlayVoice()
{
    if (m_shown.opened && m_shown.parts.hasSound != 0)
        platform::CurrentVoicePlayer().PlayFile(m_shown.files->Voice());
}

// Returns a panel text by control id; an unknown id gives an empty string.
QString CIRFileDlg::FieldText(int id) const
{
    switch (id) {
    case kDate: return m_date->text();
    case kTime: return m_time->text();
    case kSize: return m_size->text();
    case kRemark: return m_remark->toPlainText();
    default: return {};
    }
}

bool CIRFileDlg::PlayEnabled() const { return m_play->isEnabled(); }

const char CIRFileDlg::kOneFileOnly[] = "只能打开一个红外图像文件，请只选择一个文件。";

// Without quotes, any non-blank text counts as one name. With quotes, the pieces at odd indices
// are the quoted ones: "x" "y" splits into ["", x, " ", y, ""] and counts 2.
int CIRFileDlg::TypedNameCount() const
{
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit != nullptr ? edit->text() : QString();
    if (!text.contains(QLatin1Char('"')))
        return text.trimmed().isEmpty() ? 0 : 1;
    // As the dialog reads them: every second piece between quotes.
    const QStringList pieces = text.split(QLatin1Char('"'));
    int names = 0;
    for (qsizetype i = 1; i < pieces.size(); i += 2)
        names += pieces[i].trimmed().isEmpty() ? 0 : 1;
    return names;
}

void CIRFileDlg::accept()
{
    // Only in ExistingFile mode: more than one typed name shows kOneFileOnly and keeps the dialog
    // open.
    if (fileMode() == QFileDialog::ExistingFile && TypedNameCount() > 1) {
        m_env.MessageBox(QString::fromUtf8(kOneFileOnly), DocumentEnvironment::kIconInformation, 0);
        return;
    }
    QFileDialog::accept();
}

// Picks the filter from SysSet/FileType in field.ini, counted from 1 with a default of 1. A value
// outside 1 to the number of filters keeps the current filter.
void CIRFileDlg::StartAtRememberedPlace()
{
    setDirectory(platform::ProposedFolder(m_env.PicPath()));
    platform::IniFile ini(m_env.FindProgramFile(QStringLiteral("field.ini")));
    const QStringList filters = nameFilters();
    const int fileType = ini.readInt(u"SysSet", u"FileType", 1);
    if (fileType >= 1 && fileType <= filters.size())
        selectNameFilter(filters[fileType - 1]);
}
