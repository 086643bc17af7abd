#pragma once

// Internal form of a compiled Mustache template, shared by the parser and the
// renderer. Not for use outside src/core/mustache.

#include "mustache/MustacheError.h"
#include "mustache/MustacheTemplate.h"

#include <QString>

#include <optional>
#include <vector>

namespace tq {

// What a tag names: the implicit iterator ".", a dotted path "a.b.c", or a
// filter applied to an argument "f(a.b)".
struct MustacheExpression {
    enum class Kind : quint8 { Implicit, Path, Call };

    Kind kind = Kind::Implicit;
    std::vector<QString> path; // Path: the parts of the name
    std::vector<int> keys;     // Path: each part's index in MustacheProgram::keys
    int filter = -1;           // Call: index of the filter's expression
    int argument = -1;         // Call: index of the argument's expression
};

struct MustacheNode {
    enum class Kind : quint8 { Text, Variable, UnescapedVariable, Section, InvertedSection };

    Kind kind = Kind::Text;
    int line = 0;
    int expression = -1; // tags: index into MustacheProgram::expressions
    int end = 0;         // sections: index one past their last inner node
    qsizetype textStart = 0;  // text: range in MustacheProgram::source
    qsizetype textLength = 0;
};

struct MustacheProgram {
    QString source;
    std::vector<MustacheNode> nodes;
    std::vector<MustacheExpression> expressions;
    std::vector<QString> keys; // every name part, once
    MustacheTemplate::ContentType contentType = MustacheTemplate::ContentType::Html;
};

// Compiles a template text; on failure returns nothing and fills *error.
std::optional<MustacheProgram> compileMustache(const QString &text, MustacheTemplate::ContentType contentType,
                                               MustacheError *error);

} // namespace tq
