// A template's layout file made anew beside the window: the template is
// read on a thread of its own (ReportReading), the layout made from it on
// the window's thread (in memory, quickly), and the file written by the
// caller's reader thread. The layout is the one layout mode writes.
#pragma once

#include "platform/ini_file.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DocumentEnvironment;

class LayoutRewrite {
public:
    // Called on the window's thread once the template has been read: with
    // the new layout's text, or nothing when the template cannot be read
    // (said as the open of a report says it).
    using Made = std::function<void(std::optional<platform::IniDocument>)>;
    // Starts reading templatePath, on the window's thread.
    LayoutRewrite(DocumentEnvironment& env, const QString& templatePath, Made made);
    // A read not ended is cancelled (at its next object) and waited for.
    ~LayoutRewrite();
    LayoutRewrite(const LayoutRewrite&) = delete;
    LayoutRewrite& operator=(const LayoutRewrite&) = delete;

    const QString& TemplatePath() const;
    // Made has been called.
    bool Ended() const;

private:
    struct Reading;
    std::unique_ptr<Reading> m_reading;
};
