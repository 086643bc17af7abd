#pragma once

#include <QString>

namespace tq {

// A failure of compiling or rendering a Mustache template.
struct MustacheError {
    enum class Kind { TemplateNotFound, ParseError, RenderError };

    Kind kind = Kind::ParseError;
    QString message;    // empty when there is none
    int line = 0;       // 1-based line of the template; 0 when unknown
    QString underlying; // description of an underlying error; empty when none

    // "Parse error at line 3: Unclosed Mustache tag", "Rendering error: ...",
    // the message alone for a template that was not found.
    QString description() const;

    // "templateNotFound", "parseError" or "renderError".
    static QString kindName(Kind kind);
    QString kindName() const { return kindName(kind); }
};

} // namespace tq
