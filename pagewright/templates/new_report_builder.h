// The report the new-report wizard's answers ask for, built on what the
// view's document holds (the empty report NewTemp.rpt): a cover block on the
// first page, then one page per chosen infrared image.
#pragma once

#include "batch_run.h"

#include "irimage/ir_analysis.h"

class DocumentEnvironment;
class DrawView;
class WizardFile;
struct WizardState;

// Builds the report into view's document, in the environment env; the
// measurements each image starts with are left in scratch. progress is told
// the image pages built and stops the build before the next one by
// answering false.
void BuildNewReport(DrawView& view, DocumentEnvironment& env, IRAnalysisArray& scratch, const WizardState& state,
                    const WizardFile& wizard, const BatchProgress& progress);
