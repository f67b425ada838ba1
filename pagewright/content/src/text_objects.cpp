/*
 * Registers the text and field drawing classes and the tool factories that create them. The text
 * tool makes a plain CDrawText over the dragged rectangle. The field tool first runs a modal
 * property sheet and builds a bound CDrawField only when the sheet is confirmed. The image's
 * remark factory makes a text object holding the given remark.
 */
#include "content/text_objects.h"

#include "irimage/draw_ir.h"

#include "content/draw_field.h"
#include "content/draw_text.h"
#include "content/field_prop.h"
#include "document/draw_class.h"
#include "document/draw_tool.h"
#include "document/draw_view.h"
#include "document_ui/property_sheet.h"
#include "document/rpt_doc.h"
#include "irimage/draw_ir.h"

namespace {


// Returns null unless the sheet closes with OK, and then the tool creates nothing. The page's
// chosen image, object and field numbers bind the new field.
std::unique_ptr<CDrawObj> MakeField(DrawView& view, const DocRect& rect)
{
    CDI_RptDoc* doc = view.GetDocument();
    DocumentEnvironment& env = doc != nullptr ? doc->Environment() : DefaultDocumentEnvironment();
    PropertySheet sheet(env, env.LoadString(kObjectPropertiesTitle));
    auto& page = *new CFieldProp(env);
    sheet.AddPage(&page);
    if (sheet.DoModal() != PropertySheet::kIdOk)
        return nullptr;
    auto field = std::make_unique<CDrawField>(&view, rect);
    field->SetBinding(page.m_nImageNumber, page.m_nObjectNumber, page.m_nFieldId);
    // One begin and end of editing gives the new field its format.
    field->BeginEdit(&view, 0);
    field->EndEdit(&view);
    return field;
}

} // namespace

void RegisterTextObjects(DrawClassRegistry& registry)
{
    // Each class is added only when its name is not found, so a second call adds no duplicates.
    if (registry.Find(CDrawText::kClass.Name()) == nullptr)
        registry.Add(CDrawText::kClass);
    if (registry.Find(CDrawField::kClass.Name()) == nullptr)
        registry.Add(CDrawField::kClass);
    SetToolObjectFactory(kShapeText, [](DrawView& view, const DocRect& rect) -> std::unique_ptr<CDrawObj> {
        return std::make_unique<CDrawText>(&view, rect);
    });
    SetToolObjectFactory(kShapeField, &MakeField);
    // The image's remark command puts the file's remark on the page.
    CDrawIR::SetRemarkTextFactory([](DrawView* view, const DocRect& rect, const QString& text) {
        auto remark = std::make_unique<CDrawText>(view, rect);
        // An empty remark leaves the new text object without text set.
        if (!text.isEmpty())
            remark->SetPlainText(view, text, 0, nullptr);
        return std::unique_ptr<CDrawObj>(std::move(remark));
    });
}
