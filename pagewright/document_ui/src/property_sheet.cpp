/*
 * Moves page members to and from their controls, runs the tabbed sheet that shows, switches and
 * closes the pages, and keeps a name-to-factory table for making pages. UpdateData makes one
 * DataExchange pass and hands it to the page's DoDataExchange; the first failure sets m_failed,
 * after which Control returns null and every later step returns at once. The sheet keeps m_pages
 * in tab order with m_active indexing it, and m_removed for pages taken out. m_switching is set
 * whenever the sheet moves the tab row itself, so the row's currentChanged handler reacts only to
 * the user.
 */
#include "document_ui/property_sheet.h"

#include "document/document_environment.h"
#include "skin/dialog_base.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The table is a function-local static, so it exists on first use whatever order other files'
// statics are built in. Registering a name again replaces its factory, as QHash::insert does.
QHash<QString, PropertyPageFactory>& PageClasses()
{
    static QHash<QString, PropertyPageFactory> classes;
    return classes;
}

} // namespace

// ---- DataExchange

QString DataExchange::FloatText(double value) { return QString::asprintf("%.*g", 6, value); }

// The id is recorded before the lookup, even when no control has it, so a later MinMax or Fail
// reports on and focuses the control of the last exchange step.
QWidget* DataExchange::Control(int id)
{
    if (m_failed)
        return nullptr;
    m_lastId = id;
    return m_page.GetDlgItem(id);
}

// Only the first failure of a pass shows a message. Focus goes to the control last asked for
// through Control, which is the one whose value was just read or checked.
void DataExchange::Fail(const QString& message, int stringId, int type)
{
    if (m_failed)
        return;
    m_failed = true;
    m_page.Environment().MessageBox(message, type, stringId);
    if (QWidget* control = m_page.GetDlgItem(m_lastId)) {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}

void DataExchange::Text(int id, float& value)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (edit == nullptr)
        return;
    if (!m_save) {
        // Six significant digits with %g: 3.14159265 shows as "3.14159" and 1234567 as
        // "1.23457e+06", so a value can come back slightly different after a load and save.
        edit->setText(FloatText(value));
        return;
    }
    bool ok = false;
    const double read = edit->text().trimmed().toDouble(&ok);
    // This refuses text that does not parse, infinities, NaN and magnitudes above 3.4e38, which is
    // about the largest float, so the narrowing cast below stays in range.
    if (!ok || !std::isfinite(read) || std::fabs(read) > 3.4e38) {
        Fail(m_page.Environment().LoadString(doc_string::kEnterNumber), doc_string::kEnterNumber);
        return;
    }
    value = static_cast<float>(read);
}

void DataExchange::Text(int id, int& value)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (edit == nullptr)
        return;
    if (!m_save) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    // toInt fails on stray characters and on values beyond the int range, such as "3000000000",
    // and both get the integer message. Surrounding spaces are trimmed first.
    const int read = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        Fail(m_page.Environment().LoadString(doc_string::kEnterInteger), doc_string::kEnterInteger);
        return;
    }
    value = read;
}

void DataExchange::Text(int id, QString& value, int maxChars)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (edit == nullptr)
        return;
    if (!m_save) {
        // The max length is set before setText, so a longer member is cut to maxChars in the edit.
        // Saving also cuts, so the member never comes back longer than maxChars.
        if (maxChars > 0)
            edit->setMaxLength(maxChars);
        edit->setText(value);
        return;
    }
    value = maxChars > 0 ? edit->text().left(maxChars) : edit->text();
}

void DataExchange::Check(int id, int& value)
{
    auto* box = qobject_cast<QAbstractButton*>(Control(id));
    if (box == nullptr)
        return;
    // Any non-zero member checks the box. Saving always writes 0 or 1, so a loaded 5 comes back as
    // 1.
    if (!m_save)
        box->setChecked(value != 0);
    else
        value = box->isChecked() ? 1 : 0;
}

void DataExchange::ComboText(int id, QString& value)
{
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (combo == nullptr)
        return;
    if (m_save) {
        value = combo->currentText();
        return;
    }
    // findText gives -1 when no entry has the text. An editable combo then still shows the text
    // through its edit; a non-editable one shows no selection.
    const int at = combo->findText(value);
    if (combo->isEditable()) {
        combo->setCurrentIndex(at);
        combo->setEditText(value);
    } else {
        combo->setCurrentIndex(at);
    }
}

void DataExchange::ComboIndex(int id, int& value)
{
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (combo == nullptr)
        return;
    // Loading an index outside 0..count-1 selects nothing, e.g. 5 on a three-entry combo. Saving
    // with nothing selected writes -1.
    if (m_save)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void DataExchange::MinMax(float value, float min, float max)
{
    // This checks the member already exchanged, so it must come after that member's Text call, and
    // it does nothing while loading or after a failed step. For example, 0 checked against 1 to
    // 100 fails with the range message filled with the two bounds.
    if (m_failed || !m_save)
        return;
    if (value < min || value > max)
        Fail(m_page.Environment().LoadString(doc_string::kNumberRange).arg(FloatText(min), FloatText(max)),
             doc_string::kNumberRange);
}

void DataExchange::MinMax(int value, int min, int max)
{
    if (m_failed || !m_save)
        return;
    if (value < min || value > max)
        Fail(m_page.Environment().LoadString(doc_string::kIntegerRange).arg(min).arg(max),
             doc_string::kIntegerRange);
}

// ---- PropertyPage

PropertyPage::PropertyPage(int templateId, const QString& caption, QWidget* parent)
    : QWidget(parent), m_templateId(templateId), m_caption(caption)
{
}

void PropertyPage::SetControlId(QWidget* control, int id) { SetDialogControlId(control, id); }

QWidget* PropertyPage::GetDlgItem(int id) const { return FindDialogControl(this, id); }

DocumentEnvironment& PropertyPage::Environment() const
{
    // Until AddPage or InsertTab gives the page the sheet's environment, its messages go to
    // DefaultDocumentEnvironment.
    return m_env != nullptr ? *m_env : DefaultDocumentEnvironment();
}

bool PropertyPage::UpdateData(bool save)
{
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

bool PropertyPage::OnInitDialog() { return UpdateData(false); }

bool PropertyPage::OnSetActive()
{
    // The flag is set before OnInitDialog, so a page is loaded from its members only on its first
    // activation; later activations keep whatever the controls hold.
    if (!m_initialized) {
        m_initialized = true;
        OnInitDialog();
    }
    return true;
}

// Saving exchange: a failed check returns false, which SetActivePage and accept use to keep the
// page.
bool PropertyPage::OnKillActive() { return UpdateData(true); }

// ---- PropertySheet

PropertySheet::PropertySheet(DocumentEnvironment& env, const QString& title, QWidget* parent)
    : QDialog(parent), m_env(env), m_tabs(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_tabs->setDrawBase(true);
    m_tabs->setExpanding(false);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // The buttons carry ids 1 and 2, the same values that DoModal returns and PressButton takes.
    PropertyPage::SetControlId(ok, kIdOk);
    PropertyPage::SetControlId(buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole), kIdCancel);
    // Connecting to QDialog::accept and reject still dispatches to this class's overrides, so OK
    // runs the page checks in accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    layout->addWidget(buttons);
    // A tab clicked (or reached by key) asks to leave the page shown: the
    // row goes on showing that page while it is asked, refusal message and
    // all, and moves only when the page is left.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (m_switching || i == m_active)
            return;
        m_switching = true;
        // The row is put back on m_active before the request, with m_switching set so this same
        // handler ignores that change. SetActivePage then moves the row to i only when the page
        // left agrees.
        m_tabs->setCurrentIndex(m_active);
        m_switching = false;
        SetActivePage(i);
    });
}

PropertySheet::~PropertySheet() = default;

PropertyPage* PropertySheet::AddPage(PropertyPage* page)
{
    page->SetEnvironment(&m_env);
    m_pages.push_back(page);
    m_stack->addWidget(page);
    // addTab on an empty bar makes the new tab current and emits currentChanged. The guard stops
    // that from reading as a click, and the row is put back on m_active.
    m_switching = true;
    m_tabs->addTab(page->Caption());
    m_tabs->setCurrentIndex(m_active);
    m_switching = false;
    return page;
}

PropertyPage* PropertySheet::GetPage(int i) const
{
    return i >= 0 && i < GetPageCount() ? m_pages[static_cast<std::size_t>(i)] : nullptr;
}

void PropertySheet::Start()
{
    // This clamps m_active into the page range, giving 0 for an empty sheet; 4 with three pages
    // becomes 2. The page then shown gets OnSetActive, which loads it.
    m_active = std::clamp(m_active, 0, std::max(0, GetPageCount() - 1));
    if (PropertyPage* page = GetActivePage()) {
        m_stack->setCurrentWidget(page);
        page->OnSetActive();
    }
    m_switching = true;
    m_tabs->setCurrentIndex(m_active);
    m_switching = false;
}

bool PropertySheet::SetActivePage(int i)
{
    PropertyPage* next = GetPage(i);
    if (next == nullptr)
        return false;
    // Selecting the shown page again does nothing once it is loaded. An active page not yet loaded
    // falls through and is loaded.
    if (i == m_active && next->IsInitialized())
        return true;
    PropertyPage* current = GetActivePage();
    // The page left is asked only when it is a different page that was loaded. A refusal returns
    // false with m_active, the stack and the row all unchanged.
    if (current != nullptr && current != next && current->IsInitialized() && !current->OnKillActive())
        return false;
    m_active = i;
    m_stack->setCurrentWidget(next);
    next->OnSetActive();
    m_switching = true;
    m_tabs->setCurrentIndex(i);
    m_switching = false;
    return true;
}

int PropertySheet::DoModal()
{
    Start();
    return m_env.RunDialog(*this) ? kIdOk : kIdCancel;
}

void PropertySheet::PressButton(int id)
{
    if (id == kIdOk)
        accept();
    else if (id == kIdCancel)
        reject();
}

void PropertySheet::accept()
{
    // On OK only the active page is checked again, since the others were checked when left. OnOK
    // then goes to every loaded page in tab order; pages taken out sit in m_removed, not m_pages,
    // so they get neither.
    if (PropertyPage* page = GetActivePage(); page != nullptr && page->IsInitialized() && !page->OnKillActive())
        return;
    for (PropertyPage* page : m_pages) {
        if (page->IsInitialized())
            page->OnOK();
    }
    QDialog::accept();
}

void PropertySheet::reject()
{
    // Cancel runs no checks. Only loaded pages still in m_pages get OnCancel.
    for (PropertyPage* page : m_pages) {
        if (page->IsInitialized())
            page->OnCancel();
    }
    QDialog::reject();
}

int PropertySheet::GetTabCount() const { return m_tabs->count(); }

QString PropertySheet::GetTabText(int i) const { return m_tabs->tabText(i); }

void PropertySheet::RemoveTab(int i)
{
    PropertyPage* page = GetPage(i);
    if (page == nullptr)
        return;
    // The page stays in the stack and moves to m_removed, so the sheet still owns it and InsertTab
    // can show it again.
    m_pages.erase(m_pages.begin() + i);
    m_removed.push_back(page);
    m_switching = true;
    m_tabs->removeTab(i);
    m_switching = false;
    // With active 2, removing tab 0 gives active 1. Removing the active tab 2 makes tab 1 shown
    // and activated, without asking the removed page. Removing tab 0 while it is active activates
    // the new tab 0.
    if (m_active > i) {
        --m_active;
    } else if (m_active == i) {
        m_active = std::max(0, i - 1);
        if (PropertyPage* shown = GetActivePage()) {
            m_stack->setCurrentWidget(shown);
            shown->OnSetActive();
        }
    }
    m_switching = true;
    m_tabs->setCurrentIndex(m_active);
    m_switching = false;
}

void PropertySheet::InsertTab(int i, PropertyPage* page, const QString& text)
{
    // A null page or one already shown is ignored, so a page never gets two tabs.
    if (page == nullptr || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    const auto removed = std::find(m_removed.begin(), m_removed.end(), page);
    // A page from m_removed is already in the stack with the sheet's environment; a new one is set
    // up as AddPage does.
    if (removed != m_removed.end()) {
        m_removed.erase(removed);
    } else {
        page->SetEnvironment(&m_env);
        m_stack->addWidget(page);
    }
    // The index is clamped to 0..page count, so an index past the end appends.
    i = std::clamp(i, 0, GetPageCount());
    m_pages.insert(m_pages.begin() + i, page);
    m_switching = true;
    m_tabs->insertTab(i, text);
    // This keeps m_active on the same page: with active 1, inserting at 0 makes it 2. A page
    // inserted into an empty sheet leaves m_active at 0.
    if (m_active >= i && GetPageCount() > 1)
        ++m_active;
    m_tabs->setCurrentIndex(m_active);
    m_switching = false;
}

// ---- dynamic creation

void RegisterPropertyPageClass(const QString& name, PropertyPageFactory factory)
{
    PageClasses().insert(name, std::move(factory));
}

bool IsPropertyPageClassRegistered(const QString& name) { return PageClasses().contains(name); }

PropertyPage* CreatePropertyPage(const QString& name)
{
    const auto it = PageClasses().constFind(name);
    // Each call runs the factory again, so it gives whatever new page the factory makes; an
    // unknown name gives null.
    return it == PageClasses().constEnd() ? nullptr : (*it)();
}
