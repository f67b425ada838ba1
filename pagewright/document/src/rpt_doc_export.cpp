// The report's export to a word-processor document.
#include "document/rpt_doc.h"

#include "document/document_dialogs.h"
#include "document/docx_export.h"
#include "document/draw_obj.h"
#include "document/parallel_work.h"
#include "platform/dialog_folder.h"

#include <QThread>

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
    // The objects' pictures are made ahead, as many at once as there are
    // processors, each on a thread of its own while nothing else runs; the
    // objects then export with their pictures made, and let go of those
    // made for the export alone: an export holds a few pictures at a time,
    // not every page's.
    const std::size_t together = std::size_t(std::max(1, QThread::idealThreadCount()));
    std::vector<bool> prepared(objects.size(), false);
    for (std::size_t next = 0; next < objects.size();) {
        std::vector<std::function<void()>> preparations;
        std::size_t end = next;
        for (; end < objects.size() && preparations.size() < together; ++end) {
            if (!exported(objects[end]))
                continue;
            if (std::function<void()> work = objects[end]->DrawingPreparation()) {
                preparations.push_back(std::move(work));
                prepared[end] = true;
            }
        }
        RunTogether(preparations);
        for (; next < end; ++next) {
            if (!exported(objects[next]))
                continue;
            exporter.GoToPage(int(objects[next]->page));
            objects[next]->ExportToWord(exporter);
            if (prepared[next])
                objects[next]->DropDrawingPreparation();
        }
    }
}

bool CDI_RptDoc::OnExportToWord()
{
    EndViewEditing();
    const QString path = m_env->PromptSaveFileName(
        platform::ProposedPath(m_env->GetSavePath(), QStringLiteral("report.docx"), platform::FolderUse::Write), false,
        QString::fromLatin1(kWordFileFilter));
    if (path.isEmpty())
        return false;
    DocxExport exporter;
    {
        // The notice while the document is made.
        std::shared_ptr<void> wait;
        if (const auto& notice = GetDocumentDialogs().showWordWaitNotice)
            wait = notice();
        // Objects render their pictures offscreen and leave their rich text
        // as it was; the view stays on its page.
        ExportPages(exporter);
    }
    // The file is replaced only by a complete document.
    if (!exporter.SaveAs(path)) {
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
