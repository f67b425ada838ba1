#include "skin/file_dialog_icons.h"

#include "skin/file_type_names.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

namespace skin {

namespace {

// Makes the icons one step a turn. Each icon's picture is made at the size
// the dialog's lists and buttons draw it, so that its file is read here.
class FileDialogIconMaker : public QObject {
public:
    explicit FileDialogIconMaker(QObject* parent) : QObject(parent)
    {
        // The computer's icon first, as the dialog's model asks for it: it
        // reads the theme's index; its picture then loads the image reader.
        m_steps.push_back([this] { m_icon = m_files.icon(QAbstractFileIconProvider::Computer); });
        m_steps.push_back([this] { makePictures(m_icon); });
        // The side bar's places, the list's folders and files, and the
        // dialog's own buttons (back and forward disabled at first).
        for (auto type : {QAbstractFileIconProvider::Drive, QAbstractFileIconProvider::Folder,
                          QAbstractFileIconProvider::File})
            m_steps.push_back([this, type] { makePictures(m_files.icon(type)); });
        for (const QString& place : {QDir::homePath(), QDir::rootPath()})
            m_steps.push_back([this, place] { makePictures(m_files.icon(QFileInfo(place)), QIcon::Selected); });
        for (auto button : {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent,
                            QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView,
                            QStyle::SP_FileDialogDetailedView}) {
            const bool disabled = button == QStyle::SP_ArrowBack || button == QStyle::SP_ArrowForward;
            m_steps.push_back([button, disabled, this] {
                makePictures(QApplication::style()->standardIcon(button), disabled ? QIcon::Disabled : QIcon::Normal);
            });
        }
        // The dialog's texts, a part in one font a turn: their glyphs and
        // shapes are kept for its first paint.
        m_steps.push_back([this] { m_texts = DialogTexts(); });
        for (const char* viewClass : {"QLabel", "QAbstractItemView", "QHeaderView", "QComboBox", "QPushButton"})
            for (int part = 0; part < kTextParts; ++part)
                m_steps.push_back([this, viewClass, part] { drawTexts(QApplication::font(viewClass), part); });
        // The local time zone and the locale's formats, as the list's dates
        // and sizes ask for them.
        m_steps.push_back([] {
            const QLocale locale;
            (void)locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
            (void)locale.formattedDataSize(1 << 20);
        });
    }

    void Start(int delayMs) { QTimer::singleShot(delayMs, this, [this] { next(); }); }

    bool Done() const { return m_next >= m_steps.size(); }

private:
    void next()
    {
        if (!Done())
            m_steps[m_next++]();
        if (!Done())
            QTimer::singleShot(0, this, [this] { next(); });
    }

    // At the sizes the dialog draws icons: the lists, buttons and combo
    // boxes small, the side bar's places at a list view's size; also in
    // mode (a button disabled, a place selected) when given.
    void makePictures(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
    {
        if (icon.isNull())
            return;
        const QStyle* style = QApplication::style();
        const qreal ratio = qApp->devicePixelRatio();
        for (int side : {style->pixelMetric(QStyle::PM_SmallIconSize), style->pixelMetric(QStyle::PM_ListViewIconSize)}) {
            // Asked at that size; drawn at the size the icon has nearest it
            // (a view lays the icon out at its actual size).
            const QSize asked(side, side);
            for (const QSize size : {asked, icon.actualSize(asked)}) {
                icon.pixmap(size, ratio);
                if (mode != QIcon::Normal)
                    icon.pixmap(size, ratio, mode);
            }
        }
        // Kept, with what Qt's caches keep of them, for the program's life.
        m_made.push_back(icon);
    }

    // The dialog's labels, buttons and column titles in the program's
    // language; the suite's type names; what dates, sizes and names are
    // written with.
    static constexpr int kTextParts = 3;
    static std::array<QString, kTextParts> DialogTexts()
    {
        std::array<QString, kTextParts> texts;
        for (const char* text : {"Look in:", "File &name:", "Files of type:", "&Open", "&Save", "Cancel",
                                 "My Computer", "Computer", "Back", "Forward", "Parent Directory",
                                 "Create New Folder", "List View", "Detail View"})
            texts[0] += QCoreApplication::translate("QFileDialog", text) + QLatin1Char(' ');
        for (const char* text : {"Name", "Size", "Type", "Date Modified", "Folder", "File", "Drive"})
            texts[1] += QCoreApplication::translate("QFileSystemModel", text) + QLatin1Char(' ');
        for (const char* name : {"a.vni", "a.vnv", "a.rpt"})
            texts[1] += OwnFileTypeName(QString::fromLatin1(name)) + QLatin1Char(' ');
        for (char16_t c = u' '; c <= u'~'; ++c)
            texts[2] += QChar(c);
        return texts;
    }

    // Draws a part of the texts in font as the dialog's window draws them
    // (opaque) and as a picture with alpha does.
    void drawTexts(const QFont& font, int part) const
    {
        const QFontMetrics metrics(font);
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage image(QSize(64, metrics.height() + 2), format);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.drawText(QPointF(0, metrics.ascent()), m_texts[size_t(part)]);
        }
    }

    QFileIconProvider m_files;
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    QIcon m_icon;
    std::array<QString, kTextParts> m_texts;
    std::vector<QIcon> m_made;
};

QPointer<FileDialogIconMaker> g_maker;

} // namespace

void PrepareFileDialogIcons(int delayMs)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (g_maker != nullptr || app == nullptr)
        return;
    g_maker = new FileDialogIconMaker(app);
    g_maker->Start(delayMs);
}

bool FileDialogIconsPrepared() { return g_maker != nullptr && g_maker->Done(); }

} // namespace skin
