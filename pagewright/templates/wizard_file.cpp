/*
 * Writes and reads wizard.ini, the answers the report wizard hands to template conversion.
 * BuildWizardFile turns the wizard state into an INI document, taking counts, table sizes and
 * photo numbers from the template's layout file. WriteWizardFile saves that document and, when the
 * save fails, works out a reason from the file system. WizardFile wraps a loaded document and
 * returns each value by section and object number, with texts and cells unescaped.
 */
#include "wizard_file.h"

#include "layout_file.h"
#include "profile_text.h"
#include "wizard_state.h"

#include "platform/save_file.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kPathKey = QStringLiteral("Path");

} // namespace

QString WizardFilePath(const QString& programFolder) { return programFolder + QStringLiteral("/wizard.ini"); }

platform::IniDocument BuildWizardFile(const WizardState& state, int kind, const LayoutFile& layout)
{
    platform::IniDocument ini;
    const int templateImages = layout.ObjCount(kLayoutIR);
    ini.writeInt(u"IROBJ", u"ObjCount", templateImages);
    // The template wizard writes one entry per image of the template; the new-report wizard uses
    // its own count, clamped to between 0 and kMaxLayoutObjects, so a negative count writes no
    // images.
    const int images = kind == kTemplateWizard ? templateImages : std::clamp(state.nWizardImageCount, 0, kMaxLayoutObjects);
    for (int i = 1; i <= images; ++i) {
        // Keys count from 1, while the state's lists count from 0, hence i - 1.
        ini.writeString(u"IROBJ", LayoutKey(i, "Path"), WizardState::At(state.astrWizardIRPaths, i - 1));
        if (state.UsePhoto(i - 1)) {
            // A k of 0 means the template has no photo for image i, so nothing goes under CCDOBJ
            // for it.
            const int k = kind == kTemplateWizard ? LayoutPhotoOfImage(layout, i) : i;
            if (k > 0)
                ini.writeString(u"CCDOBJ", LayoutKey(k, "Path"), WizardState::At(state.astrWizardPhotoPaths, i - 1));
        }
        if (kind != kTemplateWizard) {
            ini.writeString(u"PAGETITLE", LayoutKey(i, "Path"), WizardState::At(state.astrWizardPageTitles, i - 1));
            ini.writeString(u"SECTION", LayoutKey(i, "Path"), WizardState::At(state.astrWizardSections, i - 1));
            ini.writeString(u"DEVNAME", LayoutKey(i, "Path"), WizardState::At(state.astrWizardDeviceNames, i - 1));
        }
    }
    // The new-report wizard stops here: texts and tables are written only by the template wizard.
    if (kind != kTemplateWizard)
        return ini;

    const int texts = layout.ObjCount(kLayoutText);
    ini.writeInt(u"TEXTOBJ", u"ObjCount", texts);
    for (int t = 1; t <= texts; ++t)
        ini.writeString(u"TEXTOBJ", LayoutKey(t, "Content"), EscapeProfileText(WizardState::At(state.astrWizardTexts, t - 1)));

    // The table page lists the last table first: table t's rows start at
    // the row total less the rows of tables 1 to t.
    const int tables = layout.ObjCount(kLayoutTable);
    ini.writeInt(u"TABLEOBJ", u"ObjCount", tables);
    int rowsSoFar = 0;
    for (int t = 1; t <= tables; ++t) {
        const int rows = layout.TableRows(t);
        const int cols = layout.TableCols(t);
        rowsSoFar += rows;
        // For a total of 10 rows, with table 1 of 3 rows and table 2 of 4: table 1 starts at row 7
        // (rows 7 to 9) and table 2 at row 3 (rows 3 to 6).
        const int first = state.nWizardTableRows - rowsSoFar;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                ini.writeString(u"TABLEOBJ", LayoutCellKey(t, r, c, "Content"), EscapeProfileText(state.Cell(first + r, c)));
        }
    }
    return ini;
}

bool WriteWizardFile(const QString& path, const WizardState& state, int kind, const LayoutFile& layout, QString* error)
{
    // Checked before anything is built or saved, so a damaged layout leaves the existing file as
    // it was.
    if (kind == kTemplateWizard && layout.IsDamaged()) {
        if (error != nullptr)
            *error = QStringLiteral("%1: the template's layout file is damaged").arg(path);
        return false;
    }
    platform::IniFile file(path);
    if (file.save(BuildWizardFile(state, kind, layout)))
        return true;
    if (error != nullptr) {
        // The file's name and the reason as the file system gives it.
        const QFileInfo info(path);
        QString cause;
        // Causes are tried from the most specific: a folder of that name, a missing parent folder,
        // then a real attempt to open the file for writing.
        if (info.isDir()) {
            cause = QStringLiteral("这个名字是一个文件夹，不是文件");
        } else if (!info.dir().exists()) {
            cause = QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(info.absolutePath()));
        } else {
            // The probe opens the path only to learn the system's error; when it does open, the
            // write is abandoned, so the existing file stays and the cause becomes a generic write
            // failure.
            platform::SaveFile probe(path);
            cause = probe.open(QIODevice::WriteOnly) ? QStringLiteral("写入失败") : probe.errorString();
            if (probe.isOpen())
                probe.cancelWriting();
        }
        *error = QStringLiteral("无法写入向导文件“%1”：%2。").arg(QDir::toNativeSeparators(path), cause);
    }
    return false;
}

WizardFile WizardFile::Load(const QString& path) { return WizardFile(platform::IniFile(path).load()); }

QString WizardFile::Path(QStringView section, int i) const
{
    // A missing key gives an empty string.
    return m_ini.value(section, LayoutKey(i, "Path")).value_or(QString());
}

QString WizardFile::Text(int t) const
{
    return UnescapeProfileText(m_ini.value(u"TEXTObj", LayoutKey(t, "Content")).value_or(QString()));
}

QString WizardFile::Cell(int n, int r, int c) const
{
    // n numbers the table and r, c the cell, in the same key form that BuildWizardFile writes.
    return UnescapeProfileText(m_ini.value(u"TABLEObj", LayoutCellKey(n, r, c, "Content")).value_or(QString()));
}
