#include "skin/message_box.h"

#include "skin/window_placement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QSpacerItem>

#include <algorithm>

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}

MessageBoxStrings& strings()
{
    static MessageBoxStrings s;
    return s;
}

int& captionId()
{
    static int id = kAppTitleStringId;
    return id;
}

QString lookUp(int id)
{
    return strings() ? strings()(id) : QString();
}

QString programTitle() { return lookUp(captionId()); }

QPointer<QWidget>& parentWindow()
{
    static QPointer<QWidget> p;
    return p;
}

// A box that opens over its parent while that is shown, else in the middle
// of the screen (a box of the start-up comes before the main window shows).
class PlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e); // lays the box out at its final size
        if (!e->spontaneous())
            skin::CentreWindow(*this, parentWidget());
    }
};

// The window a box belongs over: the modal dialog the user works in (a
// chooser, a property sheet), else the main window. A hidden main window
// (the start-up before it shows) is no place to open over, nor a window the
// box could stay in front of.
QWidget* BoxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible())
        return modal;
    QWidget* parent = parentWindow();
    return parent != nullptr && parent->isVisible() ? parent : nullptr;
}

// Keeps the box at least as wide as its caption bar needs: the caption in
// the bold face window managers draw it in, beside the bar's icon and
// buttons (each about as wide as the bar is high).
void KeepCaptionWidth(QMessageBox& box, const QString& caption)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    // In the buttons' row, which it widens without adding a row of its own.
    grid->addItem(new QSpacerItem(MessageBoxCaptionWidth(caption, box.font()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  std::max(0, grid->rowCount() - 1), 0, 1, grid->columnCount());
}

int show(const MessageBoxRequest& request)
{
    if (hook())
        return hook()(request);
    PlacedMessageBox box(BoxOwner());
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    switch (request.type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::Warning); break;
    }
    switch (request.type & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    KeepCaptionWidth(box, request.caption);
    const int result = box.exec();
    // A box whose loop was ended under it (a signal that ends the program,
    // the desktop's session closing) was never answered: that is no Yes,
    // and no OK to go on with, but a Cancel.
    if (box.clickedButton() == nullptr)
        return IDCANCEL_ANSWER;
    switch (result) {
    case QMessageBox::Cancel: return IDCANCEL_ANSWER;
    case QMessageBox::Yes: return IDYES_ANSWER;
    case QMessageBox::No: return IDNO_ANSWER;
    default: return IDOK_ANSWER;
    }
}

} // namespace

int MessageBoxCaptionWidth(const QString& caption, const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + kCaptionBarButtons * button + 2 * metrics.averageCharWidth();
}

void SetMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

void SetMessageBoxStrings(MessageBoxStrings lookup, int captionStringId)
{
    strings() = std::move(lookup);
    captionId() = captionStringId;
}

void SetMessageBoxParent(QWidget* parent) { parentWindow() = parent; }

QWidget* MessageBoxParent() { return parentWindow(); }

int ShowMessageBox(MessageBoxRequest request)
{
    if (request.caption.isEmpty())
        request.caption = programTitle();
    return show(request);
}

int AfxMessageBox(const QString& text, int type, const QString& caption)
{
    return show({text, caption.isEmpty() ? programTitle() : caption, type, 0});
}

int AfxMessageBox(int stringId, int type)
{
    QString text = lookUp(stringId);
    if (text.isEmpty())
        text = QString::number(stringId);
    return show({text, programTitle(), type, stringId});
}
