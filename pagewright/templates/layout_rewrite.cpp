#include "layout_rewrite.h"

#include "layout_file.h"

#include "document/draw_view.h"
#include "document/report_reading.h"
#include "document/rpt_doc.h"
#include "document/window_waker.h"

#include <utility>

// The template's document and its view (never shown, at the default
// mapping, as layout mode reads a template), the read and its wake-ups.
struct LayoutRewrite::Reading {
    Reading(DocumentEnvironment& env, const QString& path, Made whenMade)
        : templatePath(path)
        , made(std::move(whenMade))
        , doc(&env)
        , waker(step)
    {
        doc.SetView(&view);
        step = [this] { Step(); };
        read = std::make_unique<ReportReading>(doc, templatePath, [this] { waker.Post(); });
    }
    ~Reading()
    {
        read.reset(); // the thread ends before the document goes
        doc.SetModifiedFlag(false);
        doc.SetView(nullptr);
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    void Step()
    {
        if (ended)
            return;
        read->TakeRead();
        if (!read->Ended())
            return;
        ended = true;
        std::optional<platform::IniDocument> layout;
        if (read->Finish()) {
            layout.emplace();
            WriteLayout(doc, view, *layout);
        }
        doc.SetModifiedFlag(false);
        // Last: made may let go of this rewrite.
        made(std::move(layout));
    }

    const QString templatePath;
    const Made made;
    DrawView view;
    CDI_RptDoc doc;
    std::function<void()> step;
    WindowWaker waker;
    bool ended = false;
    // Last: gone (its thread ended) before what it reads into.
    std::unique_ptr<ReportReading> read;
};

LayoutRewrite::LayoutRewrite(DocumentEnvironment& env, const QString& templatePath, Made made)
    : m_reading(std::make_unique<Reading>(env, templatePath, std::move(made)))
{
    m_reading->read->Start();
}

LayoutRewrite::~LayoutRewrite() = default;

const QString& LayoutRewrite::TemplatePath() const { return m_reading->templatePath; }

bool LayoutRewrite::Ended() const { return m_reading->ended; }
