// A template opened as a new report, filled with the wizard's answers: its
// images and photos from the files chosen, its texts and table cells from
// what was typed (the layout file tells what the template held).
#include "template_fill.h"

#include "layout_file.h"
#include "wizard_file.h"

#include "content/draw_table.h"
#include "content/draw_text.h"
#include "document/draw_photo.h"
#include "document/draw_view.h"
#include "document/ir_image_object.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

#include <QFile>

void FillTemplateFromWizard(DrawView& view, DocumentEnvironment& env, IRAnalysisArray& scratch,
                            const WizardFile& wizard, const LayoutFile& layout, const BatchProgress& progress)
{
    CDI_RptDoc& doc = *view.GetDocument();
    int image = 1;
    int loaded = 0;
    int photoNumber = 1;
    int text = 1;
    int tableNumber = 1;
    const std::vector<CDrawObj*> objects = doc.GetObjects();
    for (CDrawObj* object : objects) {
        if (object->IsKindOf(CDrawIR::kClass)) {
            auto* ir = static_cast<CDrawIR*>(object);
            if (!scratch.IsEmpty())
                scratch.RemoveAll();
            ir->CopyAnalysesTo(scratch);
            const QString path = wizard.IRPath(image++);
            if (path.isEmpty())
                continue;
            if (!progress(loaded++))
                return;
            ir->LoadIRFile(path);
        } else if (object->IsKindOf(CDrawPhoto::kClass)) {
            auto* photo = static_cast<CDrawPhoto*>(object);
            const int p = photoNumber++;
            const QString path = wizard.PhotoPath(p);
            if (!path.isEmpty()) {
                photo->LoadPicture(path);
                continue;
            }
            // No picture chosen: the photo shows its image's own picture.
            int m = photo->GetLinkedIRNumber();
            if (m <= 0)
                m = p;
            if (m > int(view.GetIRObjects().size()))
                continue;
            IRImageObject* owner = AsIRImage(view.FindIRObject(m));
            if (owner == nullptr)
                continue;
            const QString picture = owner->WriteVisiblePhoto(env.TemporaryFolder());
            if (picture.isEmpty())
                continue;
            photo->LoadPicture(picture);
            QFile::remove(picture);
        } else if (object->IsKindOf(CDrawText::kClass)) {
            const int t = text++;
            const QString content = wizard.Text(t);
            // "--" keeps the template's text, and so does the text the
            // template already holds (a rewrite would lose its formatting).
            if (content == QLatin1String("--"))
                continue;
            const std::optional<QString> own = layout.Document().value(u"DrawText", LayoutKey(t, "Content"));
            if (own && content == layout.TextContent(t))
                continue;
            static_cast<CDrawText*>(object)->SetPlainText(&view, content, layout.TextAlign(t), nullptr);
        } else if (object->IsKindOf(CDrawTable::kClass)) {
            auto* table = static_cast<CDrawTable*>(object);
            const int n = tableNumber++;
            for (int r = 0; r < table->GetRowCount(); ++r) {
                for (int c = 0; c < table->GetColumnCount(); ++c) {
                    const QString content = wizard.Cell(n, r, c);
                    if (content == QLatin1String("--") || content == layout.CellContent(n, r, c).value_or(QString()))
                        continue;
                    table->SetCellText(&view, r, c, content, layout.CellAlign(n, r, c));
                }
            }
        }
    }
}
