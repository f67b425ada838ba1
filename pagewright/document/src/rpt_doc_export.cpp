// The report's export to a word-processor document.
#include "document/rpt_doc.h"

#include "document/document_dialogs.h"
#include "document/docx_export.h"
#include "document/draw_obj.h"
#include "document/parallel_work.h"
#include "platform/dialog_folder.h"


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
    // work on: the run's pictures are made first, all at once, each on a
    // thread of its own while no object exports (an object exporting may
    // read the image it is bound to), the window answering meanwhile (but
    // the shown page's, which the window may draw, are made as they
    // export); the objects then export with their pictures made, and let go
    // of those made for the export alone: an export holds a few pictures at
    // a time, not every page's. Between objects the window answers too.
    // With one thread each object makes its picture as it exports.
    const std::size_t threads = std::size_t(WorkThreads());
    AnsweringWindow answering;
    std::vector<bool> prepared(objects.size(), false);
    for (std::size_t from = 0; from < objects.size(); from += threads) {
        const std::size_t to = std::min(objects.size(), from + threads);
        std::vector<std::function<void()>> preparations;
        for (std::size_t i = from; i < to; ++i) {
            if (!exported(objects[i]))
                continue;
            if (std::function<void()> work = objects[i]->DrawingPreparation()) {
                prepared[i] = true;
                if (objects[i]->page != std::uint32_t(m_nCurPage))
                    preparations.push_back(std::move(work));
            }
        }
        if (threads > 1 && !preparations.empty())
            RunAnswering([&preparations] { RunTogether(preparations); }, answering);
        for (std::size_t i = from; i < to; ++i) {
            if (WorkStopped())
                return;
            if (!exported(objects[i]))
                continue;
            exporter.GoToPage(int(objects[i]->page));
            objects[i]->ExportToWord(exporter);
            if (prepared[i])
                objects[i]->DropDrawingPreparation();
            answering.Answer();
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
