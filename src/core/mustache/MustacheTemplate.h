#pragma once

#include "mustache/MustacheData.h"
#include "mustache/MustacheError.h"
#include "mustache/MustacheValue.h"
#include "platform/BufferPool.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tq {

struct MustacheProgram;

// A compiled Mustache template.
//
// Tags: {{name}} (escaped), {{{name}}} and {{&name}} (unescaped), dotted names
// and the implicit iterator {{.}}, sections {{#name}}...{{/name}} and
// inverted sections {{^name}}...{{/name}}, comments {{! ...}}, set-delimiter
// tags {{=<% %>=}}, filter calls {{f(name)}} and the pragma
// {{% CONTENT_TYPE:TEXT }}. Partials are not available: templates compiled
// from a text have nowhere to load them from, so {{> name}} fails to compile.
//
// Values registered with registerValue() sit beneath the rendered data in
// the context stack of every rendering.
class MustacheTemplate
{
public:
    enum class ContentType {
        Html, // double-brace tags escape & < > " and '
        Text, // nothing is escaped
    };

    // Bounds that keep hostile templates from running away.
    struct Limits {
        qint64 maxSteps = 50'000'000;        // tags and section items visited
        qint64 maxOutputLength = 64'000'000; // characters of the result
        // Asked once, when the result first grows past maxOutputLength, for
        // the length that holds from then on (never less than
        // maxOutputLength). A limit that costs something to work out is so
        // only worked out for results that come near it. A list rendered in
        // parts asks on the thread of the part that passed the length.
        std::function<qint64()> widerOutputLength;
    };

    // Deepest allowed nesting of sections.
    static constexpr int maxSectionDepth = 100;

    // Compiles a template; on failure returns nothing and fills *error.
    static std::optional<MustacheTemplate> compile(const QString &text, MustacheError *error = nullptr,
                                                   ContentType contentType = ContentType::Html);

    // The content type after pragmas.
    ContentType contentType() const;

    void registerValue(const QString &key, MustacheValue value);

    void setLimits(const Limits &limits) { m_limits = limits; }
    Limits limits() const { return m_limits; }

    // Lets a long list be rendered in parts on several threads and joined
    // in order. The result, the limits and the errors stay those of
    // rendering its items one after the other. Only for data that answers
    // from several threads at once, and filters (registered or in the
    // data) that may be called from any thread. Off by default.
    void setRendersListsInParts(bool inParts) { m_listsInParts = inParts; }

    // Renders with the data on top of the registered values; on failure
    // returns nothing and fills *error.
    std::optional<QString> render(const MustacheValue &data, MustacheError *error = nullptr) const;
    // The same with data read through lookups.
    std::optional<QString> render(const MustacheData &data, MustacheError *error = nullptr) const;
    // The same text in consecutive pieces (never none): a list rendered in
    // parts gives a piece per part, which saves joining a long text that is
    // only read on. Long pieces take their room from OutputPool; a caller
    // done with them may give them back there for the next rendering.
    std::optional<QStringList> renderPieces(const MustacheData &data, MustacheError *error = nullptr) const;
    using OutputPool = BufferPool<QString, MustacheTemplate>;

private:
    explicit MustacheTemplate(std::shared_ptr<const MustacheProgram> program);

    std::shared_ptr<const MustacheProgram> m_program;
    MustacheValue m_registered; // a map, or null while nothing is registered
    Limits m_limits;
    bool m_listsInParts = false;
};

} // namespace tq
