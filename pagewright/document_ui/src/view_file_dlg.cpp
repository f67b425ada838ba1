/*
 * Extends Qt's non-native file dialog with a side panel that previews the current file: the
 * picture stretched into a frame, its capture date and time, and its pixel size. A change of the
 * list's current file, or of a typed name, calls RefreshPreview. That hands ReadFile to m_reader
 * as a job, and the callback the job returns passes the Read to Show. Show moves the picture into
 * m_image, which the panel paints. Controls carry numeric ids both in a widget property and as
 * their object name, so GetDlgItem can find them by id.
 */
#include "document_ui/view_file_dlg.h"

#include "platform/open_refusal.h"
#include "skin/file_filters.h"
#include "skin/file_type_names.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace {

// Property name under which SetId stores a control's number; GetDlgItem reads it back.
const char kIdProperty[] = "controlId";

void SetId(QWidget* w, int id)
{
    w->setProperty(kIdProperty, id);
    // The object name repeats the number in decimal (181 becomes "181"), so findChild by name also
    // reaches the control.
    w->setObjectName(QString::number(id));
}

} // namespace

// Control 181: the picture stretched into the area without regard to its
// aspect, inside a sunken frame.
class CViewFileDlg::PreviewArea : public QFrame {
public:
    // Holds a reference, not a copy: it paints whatever the image it was given holds at that
    // moment. The dialog passes its m_image, so Show only assigns the member and calls update.
    explicit PreviewArea(const QImage& picture, QWidget* parent) : QFrame(parent), m_picture(picture)
    {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setMinimumSize(200, 160);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (m_picture.isNull())
            return;
        // The area inside the frame: 1 in on the left, 6 at the top, 2 on
        // the right and at the bottom.
        const QRect r = rect().adjusted(1, 6, -2, -2);
        // At the 200 by 160 minimum the target is 197 by 152 starting at (1, 6); a widget under 4
        // pixels wide or 9 high leaves nothing to draw.
        if (r.width() <= 0 || r.height() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawing into r scales width and height independently, so the picture always fills r
        // exactly.
        painter.drawImage(r, m_picture);
    }

private:
    const QImage& m_picture;
};

CViewFileDlg::CViewFileDlg(bool open, const QString& defaultExt, const QString& fileName, const QString& filter,
                           QWidget* parent)
    : QFileDialog(parent)
{
    // Types by the files' names: listing a folder reads none of its files.
    skin::NameFileTypesByName(*this);
    // Only the non-native dialog is built of Qt widgets, with a layout for the panel and the
    // "fileNameEdit" line edit looked up below.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Opening accepts only an existing file; saving accepts any name.
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setDefaultSuffix(defaultExt);
    setWindowTitle(QStringLiteral("Picture select"));
    const QStringList filters = skin::FileDialogFilters(filter);
    // An empty conversion leaves the dialog's default filter in place.
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!fileName.isEmpty())
        selectFile(fileName);

    auto* panel = new QWidget(this);
    SetId(panel, kTemplateId);
    m_preview = new PreviewArea(m_image, panel);
    SetId(m_preview, kPreview);
    auto* group = new QGroupBox(QStringLiteral("图像属性"), panel);
    auto* grid = new QGridLayout(group);
    m_date = new QLabel(group);
    m_time = new QLabel(group);
    m_size = new QLabel(group);
    auto* spareTop = new QLabel(group);    // 183: not written
    auto* spareBottom = new QLabel(group); // 189: not written
    SetId(m_date, kDate);
    SetId(m_time, kTime);
    SetId(m_size, kSize);
    SetId(spareTop, 183);
    SetId(spareBottom, 189);
    grid->addWidget(spareTop, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("采集日期:"), group), 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("采集时间:"), group), 2, 0);
    grid->addWidget(m_time, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("图像尺寸:"), group), 3, 0);
    grid->addWidget(m_size, 3, 1);
    grid->addWidget(spareBottom, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The voice note has no player here.
    auto* play = new QPushButton(QStringLiteral("播放语音"), panel);
    SetId(play, kPlayVoice);
    play->setEnabled(false);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_preview, 1);
    column->addWidget(group);
    column->addWidget(play);
    // The non-native dialog lays out with a grid, so the panel becomes a new rightmost column
    // spanning every existing row; any other layout gets it appended.
    if (auto* dialogGrid = qobject_cast<QGridLayout*>(layout()))
        dialogGrid->addWidget(panel, 0, dialogGrid->columnCount(), dialogGrid->rowCount(), 1);
    else
        layout()->addWidget(panel);

    connect(this, &QFileDialog::currentChanged, this, &CViewFileDlg::RefreshPreview);
    // A name typed into the file-name box is previewed as well.
    if (auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        // Fires on every keystroke. A relative name is resolved against the folder shown (typing
        // "visible.bmp" in folder D previews D/visible.bmp), and blank text is ignored.
        connect(nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.trimmed().isEmpty())
                RefreshPreview(directory().absoluteFilePath(text.trimmed()));
        });
    }
    resize(900, 520);
}

// First selected file, or an empty string when nothing is selected.
QString CViewFileDlg::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QWidget* CViewFileDlg::GetDlgItem(int id) const
{
    // Searches all descendants, not only direct children; the first widget whose property equals
    // id wins. Returns null when none carries it.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QVariant v = w->property(kIdProperty);
        if (v.isValid() && v.toInt() == id)
            return w;
    }
    return nullptr;
}

// Fills a fresh Read from the path alone and touches no widget, so it can run as the reader's job.
CViewFileDlg::Read CViewFileDlg::ReadFile(const QString& path)
{
    Read read;
    read.loaded = read.picture.Load(path);
    if (read.loaded)
        read.image = read.picture.ToImage();
    // Readability is checked apart from loading, so a readable file that is no picture still
    // updates the date and time.
    read.readable = platform::CheckReadable(path) == platform::OpenRefusal::None;
    if (read.readable) {
        const QFileInfo info(path);
        // Creation time where the file system reports one, else the last modification time.
        read.when = info.birthTime();
        if (!read.when.isValid())
            read.when = info.lastModified();
    }
    return read;
}

void CViewFileDlg::RefreshPreview(const QString& path)
{
    m_name = path;
    // The job reads the file and returns a callback that later passes the result to Show. The Read
    // is held by shared pointer, so the callback carries it without copying the picture.
    m_reader.Ask([this, path]() -> skin::PreviewReader::Show {
        auto read = std::make_shared<Read>(ReadFile(path));
        return [this, read] { Show(*read); };
    });
}

void CViewFileDlg::Show(Read& read)
{
    // A loaded file replaces picture, image and size; a 640 by 480 bitmap gives "640 * 480". An
    // unknown type or a read error, as with a text file or a folder, keeps the previous picture.
    // Any other failure, such as a truncated bitmap, clears the picture. The size text is kept in
    // both cases.
    if (read.loaded) {
        m_picture = std::move(read.picture);
        m_image = std::move(read.image);
        m_size->setText(QStringLiteral("%1 * %2").arg(m_picture.GetWidth()).arg(m_picture.GetHeight()));
    } else if (read.picture.GetStatus() != platform::CDibImage::kStatusUnknownType &&
               read.picture.GetStatus() != platform::CDibImage::kPicErrorRead) {
        // A picture file that does not load: nothing to show.
        m_picture.Free();
        m_image = QImage();
    }
    // Repaints in every case, because the preview reads m_image by reference.
    m_preview->update();
    // An unreadable path keeps the previous date and time.
    if (read.readable) {
        m_date->setText(read.when.toString(QStringLiteral("yyyy-MM-dd")));
        m_time->setText(read.when.toString(QStringLiteral("HH:mm:ss")));
    }
}
