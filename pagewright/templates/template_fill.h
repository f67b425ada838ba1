// A template opened as a new report, filled with the wizard's answers.
#pragma once

#include "batch_run.h"

#include "irimage/ir_analysis.h"

class DocumentEnvironment;
class DrawView;
class LayoutFile;
class WizardFile;

// Fills the template held by view's document, in the environment env: each
// infrared image in list order takes the wizard's file of its number (none:
// it keeps its own), each photo the picture chosen or else its image's own,
// each text and table cell what the wizard holds ("--", or the template's
// own text as layout gives it, keeps it). The measurements of the last image
// are left in scratch. progress is told the images loaded and stops the fill
// before the next one by answering false.
void FillTemplateFromWizard(DrawView& view, DocumentEnvironment& env, IRAnalysisArray& scratch,
                            const WizardFile& wizard, const LayoutFile& layout, const BatchProgress& progress);
