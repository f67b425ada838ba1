// What the fuzz targets that open whole report files share: a document
// environment that answers every question No, and the start of the
// program (an offscreen application, every object class registered).
#pragma once

#include "content/table_objects.h"
#include "content/text_objects.h"
#include "document/document_environment.h"
#include "irimage/draw_ir.h"

#include <QGuiApplication>

#include <cstdlib>

namespace fuzz {

class QuietEnvironment : public DocumentEnvironment {
public:
    int MessageBox(const QString&, int, int) override { return kAnswerNo; }
};

inline QuietEnvironment& ReportEnvironment()
{
    static QuietEnvironment env;
    return env;
}

inline void StartReportProgram(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    CDrawIR::Register(DrawClassRegistry::Standard());
    RegisterTextObjects(DrawClassRegistry::Standard());
    RegisterTableObjects(DrawClassRegistry::Standard());
}

} // namespace fuzz
