/*
 * Exports text as a text box with one run in the given face, size and alignment, placed over the
 * normalized box.
 */
#include "document/word_export.h"

#include <algorithm>
#include <cmath>

void ExportLabel(CWordExport& exporter, const DocRect& box, const QString& text, const QString& face, int height,
                 int alignment)
{
    const DocRect n = box.Normalized();
    TextRun run;
    run.fontName = face;
    // The font's height in page units (1008 an inch) as half-points.
    run.size = static_cast<std::uint16_t>(std::clamp<long>(std::lround(height * 144.0 / 1008.0), 2, 3276));
    run.text = text;
    TextRunList runs;
    runs.runs.push_back(run);
    runs.alignment = alignment;
    CWordExport::TextBox textBox;
    textBox.left = float(n.left);
    textBox.top = float(n.top);
    textBox.width = float(n.Width());
    textBox.height = float(n.Height());
    textBox.fontName = face;
    exporter.ExportText(textBox, runs);
}
