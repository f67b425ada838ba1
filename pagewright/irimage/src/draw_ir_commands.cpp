// CDrawIR: the commands of the image's context menu and of the infrared
// bar (open, save, voice, remark, photo, range, palettes, analysis tool
// sub-modes, deleting analyses, re-rendering, temperature export).
#include "irimage/draw_ir.h"

#include "irimage/ir_file_dlg.h"
#include "irimage/ir_file_parts.h"
#include "irimage/ir_file_prompt.h"
#include "irimage/ir_strings.h"

#include "document/draw_tool.h"
#include "document/draw_view.h"
#include "document/document_environment.h"
#include "document/rpt_doc.h"

#include "platform/ini_file.h"
#include "platform/file_names.h"
#include "platform/open_refusal.h"
#include "platform/save_file.h"
#include "platform/voice_player.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

// Command identifiers.
enum : unsigned {
    // The export commands from kExportAll up to kExportTarget form one contiguous range of
    // identifiers, which DoCommand maps to export steps.
    kOpen = 32840,
    kSettings = 32841,
    kPoint = 32842,
    kLine = 32843,
    kArea = 32844,
    kDeleteAnalysisMode = 32845,
    kBorder = 32846,
    kRange = 32847,
    kSaveAs = 32848,
    kVoice = 32850,
    kEllipse = 32851,
    kRemark = 32852,
    kSpot = 32855,
    kSaveWithBar = 32856,
    kSaveVoice = 32857,
    kExportAll = 32858,
    kExport16 = 32861,
    kExportTarget = 32862,
    kDeleteAnalyses = 32863,
    kRerender = 32864,
    kIsothermRegion = 32865,
    kVisiblePhoto = 32866,
    kPreviousPalette = 32867,
    kNextPalette = 32868,
    // The two view palette identifiers share the palette steps of the bar commands.
    kViewNextPalette = 512,
    kViewPreviousPalette = 768,
};

// Says that nothing was saved at path (a file there keeps its bytes), and
// why when the name holds what is no regular file.
void SayNotSaved(DocumentEnvironment& env, const QString& path)
{
    // The platform reason names what is at path when it is not a regular file. When it gives none,
    // a fixed general text is shown instead.
    QString why = platform::WriteTargetRefusal(path);
    if (why.isEmpty())
        why = QStringLiteral("文件没有写成（文件夹可能不能写入，或磁盘已满）。");
    env.MessageBox(
        env.LoadString(doc_string::kSaveFailed).arg(QDir::toNativeSeparators(platform::ShownFileName(path)), why),
        DocumentEnvironment::kOk | DocumentEnvironment::kIconExclamation, doc_string::kSaveFailed);
}

int SubModeOf(unsigned id)
{
    // Maps the analysis tool commands to their draw-tool sub-modes; -1 marks a command that is not
    // a sub-mode.
    switch (id) {
    case kPoint: return kModePointAnalysis;
    case kLine: return kModeLineAnalysis;
    case kArea: return kModeAreaAnalysis;
    case kEllipse: return kModeEllipseAnalysis;
    case kDeleteAnalysisMode: return kModeIsothermMark;
    case kSpot: return kModeSpotReadout;
    case kIsothermRegion: return kModeScaleIsotherm;
    default: return -1;
    }
}

} // namespace

int CDrawIR::DoCommand(unsigned id, const QString& text, int value)
{
    // The format command with text "7" stores value as the scale text colour. Every format
    // command, that one included, is also passed to the base class.
    if (id == kFormatCommand) {
        if (text == QLatin1String("7")) {
            m_clrScaleText = static_cast<COLORREF>(value);
            Invalidate();
        }
        return CDrawObj::DoCommand(id, text, value);
    }
    // Choosing the current sub-mode again turns the tool off. Any other sub-mode replaces it and
    // selects the analysis shape kind.
    if (const int mode = SubModeOf(id); mode >= 0) {
        DrawTools().currentKind = kShapeAnalysis;
        DrawTools().toolMode = DrawTools().toolMode == mode ? kModeNone : mode;
        return 1;
    }
    switch (id) {
    case kOpen: return OnOpenCommand();
    case kSettings: OnEditProperties(); return 1;
    case kRange: return OnRangeCommand();
    case kSaveAs: return OnSaveAs();
    case kVoice: return OnPlayVoice();
    case kRemark: return OnShowRemark();
    case kSaveWithBar: return OnSaveWithBar();
    case kSaveVoice: return OnSaveVoice();
    case kDeleteAnalyses: return OnDeleteAnalyses();
    case kRerender: Rerender(true); return 1;
    case kVisiblePhoto: return OnShowVisiblePhoto();
    case kPreviousPalette:
    case kViewPreviousPalette: return StepPalette(-1);
    case kNextPalette:
    case kViewNextPalette: return StepPalette(1);
    default: break;
    }
    // Export steps: kExportAll gives 1, the next two identifiers give 2 and 3, and kExport16 gives
    // 4. kExportTarget gives 0, which asks for a target first.
    if (id >= kExportAll && id <= kExportTarget)
        return OnExportCommand(id == kExportTarget ? 0 : int(id - kExportAll) + 1);
    // Unknown commands report 1.
    return 1;
}

void CDrawIR::OnOpen(DrawView* v)
{
    // Opening from a view always replaces the shown file and never appends.
    if (v != nullptr)
        v->m_bAppendFrames = false;
    DoCommand(kOpen, QString(), 0);
}

int CDrawIR::OnOpenCommand()
{
    DocumentEnvironment& env = Environment();
    DrawView* v = document != nullptr ? document->GetView() : nullptr;
    // Appending is decided by the view's flag, which must be set before this command runs.
    const bool append = v != nullptr && v->m_bAppendFrames;
    CIRFileDlg dialog(env, true, QString(), QString(), QString::fromLatin1(kIRFileFilter));
    dialog.setFileMode(append ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.StartAtRememberedPlace();
    if (!env.RunDialog(dialog))
        return 1;
    platform::IniFile ini(env.FindProgramFile(QStringLiteral("field.ini")));
    const QStringList filters = dialog.nameFilters();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    // The chosen filter is remembered by its 1-based position; a filter not found in the list is
    // stored as 1.
    ini.writeString(u"SysSet", u"FileType", QString::number(chosen < 0 ? 1 : chosen + 1));
    const QStringList chosenFiles = dialog.selectedFiles();
    // Replacing the shown file takes one file, never the last of several.
    if (!append && chosenFiles.size() > 1) {
        env.MessageBox(QString::fromUtf8(CIRFileDlg::kOneFileOnly), DocumentEnvironment::kIconInformation, 0);
        return 1;
    }
    return OpenFiles(chosenFiles, append);
}

int CDrawIR::OpenFiles(const QStringList& paths, bool append)
{
    SyncHolderEnvironment();
    // A width of 320 is used when no image is loaded; FinishListLoad receives it.
    const int oldWidth = HasImage() ? ImageWidth() : 320;
    // The list is built aside: a file that fails leaves the object as it
    // was.
    std::vector<IRFileEntry> files = m_files;
    // The slot a single file replaces is the current index clamped into the list, or 0 for an
    // empty list.
    const std::size_t current = std::size_t(std::clamp(m_nFileIndex, 0, std::max(FileCount() - 1, 0)));
    // Each file is listed (what the list shows of it) and read when it is
    // shown, measured or saved; the file shown now is read here. A file
    // that is plainly not a readable camera file is refused at once.
    QString last;
    const auto refuse = [this](const QString& path) {
        // The cause, in the words the image browser uses too.
        Environment().MessageBox(platform::OpenRefusalText(platform::OpenFailureCause(path), path),
                                 DocumentEnvironment::kIconExclamation, 0);
        return -1;
    };
    for (const QString& path : paths) {
        // Paths beyond kMaxLoadedFiles are dropped without a message.
        if (files.size() >= std::size_t(kMaxLoadedFiles))
            break;
        // One unreadable path refuses the whole call, before m_files changes.
        if (platform::CheckReadable(path) != platform::OpenRefusal::None)
            return refuse(path);
        IRFileEntry entry = ListedEntry(path);
        // When replacing, every path overwrites the same slot, so only the last one stays.
        if (append || files.empty())
            files.push_back(std::move(entry));
        else
            files[current] = std::move(entry);
        last = path;
    }
    // An empty list gives 0. A non-empty list with no new path gives 1 and changes nothing.
    if (files.empty() || last.isEmpty())
        return files.empty() ? 0 : 1;
    for (IRFileEntry& entry : files) {
        // Only the entry of the last path is read now; the others stay listed until they are
        // shown.
        if (entry.path == last && !ReadListedFile(entry))
            return refuse(last);
    }
    // The redo snapshot is taken before m_files changes and the undo snapshot after, so one undo
    // step covers the whole load.
    SaveRedoSnapshot();
    m_files = std::move(files);
    const bool shown = FinishListLoad(last, oldWidth);
    // The whole window: the tables and charts of this image show the new file.
    if (document != nullptr && document->GetView() != nullptr)
        document->GetView()->InvalidateAll();
    SaveUndoSnapshot();
    // -1 when FinishListLoad could not show the last file.
    return shown ? 1 : -1;
}

void CDrawIR::Rerender(bool withPalette)
{
    if (!HasImage())
        return;
    SyncHolderEnvironment();
    // Redraws with the current display range and bands. withPalette also reapplies the palette,
    // but only when its index is not negative.
    m_image->SetRangeTemps(DisplayHigh(), DisplayLow());
    ApplyIsotherms();
    if (withPalette && m_image->PaletteIndex() >= 0)
        SetPalette(m_image->PaletteIndex());
    Render();
    NoteChange();
    NotifyDependents();
    Invalidate();
    if (document != nullptr && document->GetView() != nullptr)
        document->GetView()->InvalidateAll();
}

int CDrawIR::OnRangeCommand()
{
    if (!HasImage())
        return 1;
    if (!RunRangeDialog())
        return 1;
    // The range is stored in the current file's entry only when the index is valid.
    if (m_nFileIndex >= 0 && m_nFileIndex < FileCount()) {
        // The file remembers the level and span chosen for it.
        IRFileEntry& entry = m_files[std::size_t(m_nFileIndex)];
        entry.rangeUpper = DisplayHigh();
        entry.rangeLower = DisplayLow();
    }
    // false: the palette is left as it is.
    Rerender(false);
    return 1;
}

int CDrawIR::OnSaveAs()
{
    if (!HasImage())
        return 0;
    int filter = 1;
    QString path = PromptIRSaveFile(Environment(), QStringLiteral("IRCamera.bmp"),
                                    QStringLiteral("Bitmap File (*.bmp)|*.bmp|Infrared File (*.VNI)|*.vni||"), &filter);
    if (path.isEmpty())
        return 0;
    // The first three letters of the suffix, in capitals, pick the format, so ".vni" and ".VNIX"
    // both save as infrared.
    const QString ext = QFileInfo(path).suffix().left(3).toUpper();
    int kind = ext == QLatin1String("BMP") ? 1 : ext == QLatin1String("VNI") ? 2 : 0;
    // With no known suffix the filter decides and its extension is appended: "plan.txt" with the
    // bitmap filter becomes "plan.txt.bmp".
    if (kind == 0) {
        kind = filter == 2 ? 2 : 1;
        path += kind == 2 ? QStringLiteral(".VNI") : QStringLiteral(".bmp");
    }
    // MemSaveToVNI counts as successful when it returns 0, SavePictureAsBmp when it returns true.
    if (!(kind == 1 ? SavePictureAsBmp(path) : m_image->MemSaveToVNI(path) == 0))
        SayNotSaved(Environment(), path);
    return 1;
}

int CDrawIR::OnSaveWithBar()
{
    if (!HasImage())
        return 0;
    QString path = PromptIRSaveFile(Environment(), QStringLiteral("IRCamera.bmp"),
                                    QStringLiteral("Bitmap File (*.bmp)|*.bmp||"));
    if (path.isEmpty())
        return 0;
    path = WithExtension(path, QStringLiteral("bmp"), false);
    DrawView* v = document != nullptr ? document->GetView() : nullptr;
    // The frame is saved at the view's zoom, or at 1 without a view.
    if (!SaveFrameAsBmp(path, v != nullptr ? double(v->m_fZoom) : 1.0))
        SayNotSaved(Environment(), path);
    return 1;
}

int CDrawIR::OnPlayVoice()
{
    // Without an image or recorded sound, nothing happens.
    if (!HasImage() || !m_image->ExistSound())
        return 1;
    // The scratch files live for this call only; the player gets the extracted voice file.
    const IRScratchFiles files(Environment());
    if (m_image->GetSoundFile(files.Voice()) == 1)
        platform::CurrentVoicePlayer().PlayFile(files.Voice());
    return 1;
}

int CDrawIR::OnSaveVoice()
{
    if (!HasImage() || !m_image->ExistSound())
        return 0;
    const QString path = PromptIRSaveFile(Environment(), QStringLiteral("IRCamera.wav"),
                                          QStringLiteral("Wave File (*.wav)|*.wav||"));
    if (path.isEmpty())
        return 0;
    const QString wav = WithExtension(path, QStringLiteral("wav"), true);
    if (m_image->GetSoundFile(wav) != 1)
        SayNotSaved(Environment(), wav);
    return 1;
}

int CDrawIR::OnDeleteAnalyses()
{
    // As in OpenFiles, the redo snapshot is taken before the change and the undo snapshot after
    // it.
    SaveRedoSnapshot();
    m_analyses.SetSize(0);
    // The bands go one by one from the first that is on, each taken out as
    // its delete handle does (the colours move round with them); a band
    // that is off before one that is on does not stop the rest going.
    for (;;) {
        // Always searches again from the first band, since ShiftOutBand moves the remaining bands;
        // the loop ends once no band is on.
        const auto on = std::find_if(m_isotherms.begin(), m_isotherms.end(),
                                     [](const IRIsotherm& iso) { return iso.enabled != 0; });
        if (on == m_isotherms.end())
            break;
        ShiftOutBand(std::size_t(on - m_isotherms.begin()));
    }
    m_bListFlag = 1;
    ApplyDisplayAfterBandChange();
    NotifyDependents();
    Invalidate();
    if (document != nullptr && document->GetView() != nullptr)
        document->GetView()->InvalidateAll();
    SaveUndoSnapshot();
    return 1;
}

int CDrawIR::StepPalette(int delta)
{
    // Steps wrap around: with 5 palettes, stepping forward from 4 gives 0 and back from 0 gives 4.
    // An out-of-range current index is clamped first.
    const int count = Environment().PaletteCount();
    if (count <= 0)
        return 1;
    int p = 0;
    m_image->GetPalette(&p);
    p = std::clamp(p, 0, count - 1);
    if (delta < 0)
        p = (p == 0 ? count : p) - 1;
    else
        p = (p == count - 1 ? -1 : p) + 1;
    SaveRedoSnapshot();
    SetPalette(p);
    Invalidate();
    SaveUndoSnapshot();
    return 1;
}

int CDrawIR::OnExportCommand(int step)
{
    if (!HasImage())
        return 0;
    int target = -1;
    // Step 0 asks for a target analysis first; cancelling ends the command with 0.
    if (step == 0) {
        target = ChooseExportTarget();
        if (target < 0)
            return 0;
    }
    DocumentEnvironment& env = Environment();
    QString path = PromptIRSaveFile(env, QStringLiteral("IR.xlsx"), QString::fromLatin1(kExcelFileFilter));
    if (path.isEmpty())
        return 0;
    path = WithExtension(path, QStringLiteral("xlsx"), false);
    QString error;
    bool written = false;
    {
        const auto wait = ShowExportWait();
        written = ExportTemperatures(path, step, target, &error);
    }
    if (!written) {
        env.MessageBox(error, DocumentEnvironment::kIconExclamation, 0);
        return 0;
    }
    // After a successful export, the user may open the file with the system's handler.
    if (env.MessageBox(IRString(env, ir_string::kOpenExported),
                       DocumentEnvironment::kYesNo | DocumentEnvironment::kIconQuestion,
                       ir_string::kOpenExported) == DocumentEnvironment::kAnswerYes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return 1;
}
