// The report's export to a word-processor document.
#include "document/rpt_doc.h"

#include "document/document_dialogs.h"
#include "document/docx_export.h"
#include "document/draw_obj.h"
#include "document/parallel_work.h"
#include "platform/dialog_folder.h"
#include "platform/save_file.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

void CDI_RptDoc::ExportPages(CWordExport& exporter)
{
    exporter.NewDocument(float(m_sizePage.width()) / 1008.0f, float(m_sizePage.height()) / 1008.0f);
    for (int i = 1; i < m_nPages; ++i)
        exporter.InsertPageBreak(i);
    // The list may not change while objects export themselves.
    const std::vector<CDrawObj*> objects = m_objects;
    const auto exported = [this](const CDrawObj* obj) { return obj->page < std::uint32_t(m_nPages); };
    // The objects export a run at a time, as many as there are threads to
    // work on: what the run's objects take long to make for the export
    // (their pictures, an image's whole-object picture) is made first, all
    // at once, on the work threads while no object exports (an object
    // exporting may read the image it is bound to) (but the shown page's,
    // which the window may draw, are made as they export); the objects then export with it made, and let go of
    // the pictures made for the export alone: an export holds a few
    // pictures at a time, not every page's. With one thread each object
    // makes all as it exports. The window answers while this runs aside
    // (ExportPagesToDocx), never from here.
    const std::size_t threads = std::size_t(WorkThreads());
    std::vector<bool> prepared(objects.size(), false);
    for (std::size_t from = 0; from < objects.size(); from += threads) {
        const std::size_t to = std::min(objects.size(), from + threads);
        std::vector<std::function<void()>> preparations;
        for (std::size_t i = from; i < to; ++i) {
            if (!exported(objects[i]))
                continue;
            // A picture still to be made is made for the export alone.
            prepared[i] = bool(objects[i]->DrawingPreparation());
            if (threads < 2 || objects[i]->page == std::uint32_t(m_nCurPage))
                continue;
            if (std::function<void()> work = objects[i]->ExportPreparation())
                preparations.push_back(std::move(work));
        }
        if (threads > 1 && !preparations.empty())
            RunTogether(preparations);
        for (std::size_t i = from; i < to; ++i) {
            if (WorkStopped()) {
                // What was made for the objects left unexported goes too:
                // none is found by a later export.
                for (std::size_t j = i; j < to; ++j)
                    objects[j]->DropDrawingPreparation();
                return;
            }
            if (!exported(objects[i]))
                continue;
            exporter.GoToPage(int(objects[i]->page));
            objects[i]->ExportToWord(exporter);
            if (prepared[i])
                objects[i]->DropDrawingPreparation();
        }
    }
}

bool CDI_RptDoc::ExportPagesToDocx(const QString& path)
{
    DocxExport exporter;
    bool saved = false;
    {
        // The notice while the document is made and written.
        std::shared_ptr<void> wait;
        if (const auto& notice = GetDocumentDialogs().showWordWaitNotice)
            wait = notice();
        // Objects render their pictures offscreen and leave their rich text
        // as it was; the view stays on its page. The objects export, the
        // pictures still being encoded are waited for and the package is
        // written on another thread while the window answers and shows the
        // report as it was: nothing changes the document meanwhile, and the
        // view leaves it alone.
        RunAside([&] {
            ExportPages(exporter);
            saved = !WorkStopped() && exporter.SaveAs(path);
        });
    }
    return saved;
}

bool CDI_RptDoc::OnExportToWord()
{
    EndViewEditing();
    const QString path = m_env->PromptSaveFileName(
        platform::ProposedPath(m_env->GetSavePath(), QStringLiteral("report.docx"), platform::FolderUse::Write), false,
        QString::fromLatin1(kWordFileFilter));
    if (path.isEmpty())
        return false;
    // A pipe or a device under the name is refused with the reason (no file
    // takes its place).
    if (const QString refusal = platform::WriteTargetRefusal(path); !refusal.isEmpty()) {
        m_env->MessageBox(refusal, DocumentEnvironment::kOk | DocumentEnvironment::kIconExclamation, 0);
        return false;
    }
    // A folder under the name, or no folder to hold the file: the document
    // could only fail at its end, so it is said before the work, in the
    // words of a failed write.
    if (!platform::OutputFileRefusal(path).isEmpty()) {
        m_env->MessageBox(doc_string::kTargetInUse, DocumentEnvironment::kOk | DocumentEnvironment::kIconExclamation);
        return false;
    }
    // The file is replaced only by a complete document.
    if (!ExportPagesToDocx(path)) {
        m_env->MessageBox(doc_string::kTargetInUse, DocumentEnvironment::kOk | DocumentEnvironment::kIconExclamation);
        return false;
    }
    // The next export (and save) starts where this one went.
    m_env->SetSavePath(platform::FolderOf(path));
    if (m_env->MessageBox(doc_string::kExportedOpenIt, DocumentEnvironment::kYesNo | DocumentEnvironment::kIconQuestion) ==
        DocumentEnvironment::kAnswerYes)
        m_env->OpenWithDefaultApplication(path);
    return true;
}
