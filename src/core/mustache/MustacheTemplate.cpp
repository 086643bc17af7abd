#include "mustache/MustacheTemplate.h"

#include "mustache/MustacheProgram.h"
#include "mustache/MustacheValueData.h"

#include "platform/SideBySide.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace tq {
namespace {

QString expressionName(const MustacheProgram &program, int index)
{
    const MustacheExpression &expression = program.expressions[size_t(index)];
    switch (expression.kind) {
    case MustacheExpression::Kind::Implicit:
        return QStringLiteral(".");
    case MustacheExpression::Kind::Path: {
        QString name;
        for (const QString &part : expression.path) {
            if (!name.isEmpty())
                name += QLatin1Char('.');
            name += part;
        }
        return name;
    }
    case MustacheExpression::Kind::Call:
        return expressionName(program, expression.filter) + QLatin1Char('(')
            + expressionName(program, expression.argument) + QLatin1Char(')');
    }
    return QString();
}

// The rendered text: grows in large steps and is written through a pointer,
// which is much cheaper than many small QString appends.
class Output
{
public:
    void reserve(qsizetype size)
    {
        if (size > m_text.size())
            m_text.resize(size);
    }
    qsizetype size() const { return m_size; }

    void append(QStringView text)
    {
        const qsizetype n = text.size();
        if (m_size + n > m_text.size())
            grow(m_size + n);
        std::copy_n(text.data(), n, m_text.data() + m_size);
        m_size += n;
    }
    void append(QLatin1StringView text)
    {
        const qsizetype n = text.size();
        if (m_size + n > m_text.size())
            grow(m_size + n);
        QChar *out = m_text.data() + m_size;
        for (qsizetype i = 0; i < n; ++i)
            out[i] = QLatin1Char(text[i]);
        m_size += n;
    }

    QString take()
    {
        m_text.truncate(m_size);
        return std::move(m_text);
    }

private:
    void grow(qsizetype needed)
    {
        const qsizetype size = std::max(needed, m_text.size() * 2 + 256);
        if (size * qsizetype(sizeof(QChar)) >= MustacheTemplate::OutputPool::kSmallestBytes) {
            // A long text moves into room kept from an earlier run.
            m_text.truncate(m_size);
            MustacheTemplate::OutputPool::standard().grow(m_text, size);
        }
        m_text.resize(size);
    }

    QString m_text;
    qsizetype m_size = 0;
};

// Bit n is set when the character with code n (below 64) is escaped.
constexpr quint64 kEscapedBelow64 = (quint64(1) << '&') | (quint64(1) << '<') | (quint64(1) << '>')
    | (quint64(1) << '"') | (quint64(1) << '\'');

void appendEscaped(Output &out, QStringView text)
{
    qsizetype chunkStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 64 || !(kEscapedBelow64 & (quint64(1) << c)))
            continue;
        QLatin1StringView replacement;
        switch (c) {
        case '&':
            replacement = QLatin1StringView("&amp;");
            break;
        case '<':
            replacement = QLatin1StringView("&lt;");
            break;
        case '>':
            replacement = QLatin1StringView("&gt;");
            break;
        case '"':
            replacement = QLatin1StringView("&quot;");
            break;
        case '\'':
            replacement = QLatin1StringView("&apos;");
            break;
        default:
            continue;
        }
        out.append(text.mid(chunkStart, i - chunkStart));
        out.append(replacement);
        chunkStart = i + 1;
    }
    out.append(text.mid(chunkStart));
}

// A list is rendered in parts side by side when it has at least two parts'
// worth of items.
constexpr qsizetype kItemsPerPart = 64;
// How often a part counts its steps and output against the shared budget.
constexpr qint64 kStepsBetweenChecks = 4096;
constexpr qsizetype kOutputBetweenChecks = 64 * 1024;

// What the parts of one list count together: a part that finds the budget
// spent, or fails otherwise, stops the others.
struct SharedBudget {
    explicit SharedBudget(qint64 maxOutputLength) : maxOutputLength(maxOutputLength) {}

    std::atomic<qint64> steps{0};
    std::atomic<qint64> output{0};
    std::atomic<bool> stopped{false};
    // The output length of the list, widened by the first part that passes
    // it when the rendering has not widened it yet.
    std::atomic<qint64> maxOutputLength;
    std::once_flag widening;
    bool widened = false;
};

class Renderer
{
public:
    Renderer(const MustacheProgram &program, const MustacheTemplate::Limits &limits, const MustacheValue &registered,
             bool listsInParts)
        : m_program(program)
        , m_limits(limits)
        , m_escape(program.contentType == MustacheTemplate::ContentType::Html)
        , m_listsInParts(listsInParts)
        , m_registered(registered)
        , m_values(registered)
    {
    }

    // The rendered text in consecutive pieces: the text between lists
    // rendered in parts, and each part.
    std::optional<QStringList> run(const MustacheData &data, MustacheError *error)
    {
        takeKeys(&data);
        m_stack.reserve(16);
        m_stack.push_back(valueRef(m_values.root()));
        m_stack.push_back({&data, data.root(), m_dataKeys.data()});
        m_out.reserve(m_program.source.size());
        if (!renderRange(0, int(m_program.nodes.size()))) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        if (m_out.size() > 0 || m_pieces.isEmpty())
            m_pieces.append(m_out.take());
        return std::move(m_pieces);
    }

private:
    // A node together with the data it belongs to and that data's key
    // numbers.
    struct Ref {
        const MustacheData *data = nullptr;
        MustacheData::Node node;
        const int *keys = nullptr;
    };

    // A renderer of one part of a list: it starts where `parent` stands, with
    // registered values of its own, and counts against `shared`.
    Renderer(const Renderer &parent, SharedBudget &shared)
        : m_program(parent.m_program)
        , m_limits(parent.m_limits)
        , m_escape(parent.m_escape)
        , m_listsInParts(false)
        , m_registered(parent.m_registered)
        , m_values(m_registered)
        , m_sectionFilters(parent.m_sectionFilters)
        , m_maxOutputLength(parent.m_maxOutputLength)
        , m_widened(parent.m_widened)
        , m_shared(&shared)
        , m_baseSteps(parent.m_steps)
        , m_baseOutput(parent.m_piecesLength + parent.m_out.size())
        , m_stepCheck(0)
        , m_outputCheck(0)
    {
        takeKeys(parent.m_data);
        m_stack.reserve(parent.m_stack.size() + 8);
        for (Ref ref : parent.m_stack) {
            if (ref.data == &parent.m_values)
                ref = valueRef(ref.node);
            else
                ref.keys = m_dataKeys.data();
            m_stack.push_back(ref);
        }
    }

    // Every name is turned into each data's key number once.
    void takeKeys(const MustacheData *data)
    {
        m_data = data;
        const std::vector<QString> &keys = m_program.keys;
        m_valueKeys.reserve(keys.size());
        m_dataKeys.reserve(keys.size());
        for (const QString &key : keys) {
            m_valueKeys.push_back(m_values.keyId(key));
            m_dataKeys.push_back(data->keyId(key));
        }
    }

    // A node of a MustacheValue (the registered values and computed ones).
    Ref valueRef(MustacheData::Node node) const { return {&m_values, node, m_valueKeys.data()}; }

    bool fail(int line, const QString &message)
    {
        m_error.kind = MustacheError::Kind::RenderError;
        m_error.line = line;
        m_error.message = message;
        return false;
    }

    bool step(int line)
    {
        if (++m_steps <= m_stepCheck)
            return true;
        if (!m_shared)
            return fail(line, QStringLiteral("Template takes too long to render"));
        const qint64 fresh = m_steps - m_countedSteps;
        m_countedSteps = m_steps;
        if (m_baseSteps + m_shared->steps.fetch_add(fresh) + fresh > m_limits.maxSteps)
            return stopParts();
        m_stepCheck = m_steps + kStepsBetweenChecks;
        return !m_shared->stopped || stopParts();
    }

    bool checkOutput(int line)
    {
        if (m_out.size() <= m_outputCheck)
            return true;
        if (m_shared) {
            const qint64 fresh = m_out.size() - m_countedOutput;
            m_countedOutput = m_out.size();
            const qint64 length = m_baseOutput + m_shared->output.fetch_add(fresh) + fresh;
            if (length > m_shared->maxOutputLength && m_limits.widerOutputLength && !m_widened) {
                std::call_once(m_shared->widening, [this] {
                    m_shared->maxOutputLength =
                        std::max<qint64>(m_shared->maxOutputLength, m_limits.widerOutputLength());
                    m_shared->widened = true;
                });
            }
            if (length > m_shared->maxOutputLength)
                return stopParts();
            m_outputCheck = m_out.size() + kOutputBetweenChecks;
            return !m_shared->stopped || stopParts();
        }
        widen();
        if (m_out.size() <= m_outputCheck)
            return true;
        return fail(line, QStringLiteral("Rendered text too large"));
    }

    // Takes the wider output length, once.
    void widen()
    {
        if (m_limits.widerOutputLength && !m_widened) {
            m_widened = true;
            m_maxOutputLength = std::max(m_maxOutputLength, m_limits.widerOutputLength());
            m_outputCheck = m_maxOutputLength - m_piecesLength;
        }
    }

    // A part ends here and the others at their next check; the list is then
    // rendered again one item after the other, which finds the exact error.
    bool stopParts()
    {
        m_shared->stopped = true;
        return false;
    }

    static bool find(Ref &ref, int key, const QString &name)
    {
        const int id = ref.keys[key];
        return id >= 0 && ref.data->find(ref.node, id, name, &ref.node);
    }

    bool lookup(const MustacheExpression &expression, Ref &result) const
    {
        const int first = expression.keys.front();
        const QString &name = expression.path.front();
        bool found = false;
        for (auto it = m_stack.rbegin(); it != m_stack.rend() && !found; ++it) {
            result = *it;
            found = find(result, first, name);
        }
        // The rest of a dotted name is looked up in the value found for its
        // first part only, never further down the stack.
        for (size_t i = 1; i < expression.path.size() && found; ++i)
            found = find(result, expression.keys[i], expression.path[i]);
        return found;
    }

    // Sets *found and *result to the expression's value; holder keeps a
    // computed value alive.
    bool evaluate(int index, int line, MustacheValue &holder, bool &found, Ref &result)
    {
        const MustacheExpression &expression = m_program.expressions[size_t(index)];
        switch (expression.kind) {
        case MustacheExpression::Kind::Implicit:
            result = m_stack.back();
            found = true;
            return true;
        case MustacheExpression::Kind::Path:
            found = lookup(expression, result);
            return true;
        case MustacheExpression::Kind::Call: {
            MustacheValue filterHolder;
            Ref filterRef;
            bool filterFound = false;
            if (!evaluate(expression.filter, line, filterHolder, filterFound, filterRef))
                return false;
            const MustacheData::Shape filterShape =
                filterFound ? filterRef.data->shape(filterRef.node) : MustacheData::Shape::Value;
            const MustacheValue filter =
                filterFound && filterShape == MustacheData::Shape::Value ? filterRef.data->value(filterRef.node)
                                                                         : MustacheValue();
            if (!filterFound || (filterShape == MustacheData::Shape::Value && filter.isNull())) {
                return fail(line, QStringLiteral("Missing filter \"") + expressionName(m_program, expression.filter)
                                + QLatin1Char('"'));
            }
            const MustacheValue::Filter *function = filter.filterFunction();
            if (!function || !*function) {
                return fail(line, QStringLiteral("Not a filter: \"") + expressionName(m_program, expression.filter)
                                + QLatin1Char('"'));
            }
            MustacheValue argumentHolder;
            Ref argument;
            bool argumentFound = false;
            if (!evaluate(expression.argument, line, argumentHolder, argumentFound, argument))
                return false;
            holder = (*function)(argumentFound ? argument.data->value(argument.node) : MustacheValue());
            result = valueRef(MustacheValueData::nodeOf(holder));
            found = true;
            return true;
        }
        }
        found = false;
        return true;
    }

    void append(const MustacheValue &value, bool escape)
    {
        switch (value.type()) {
        case MustacheValue::Type::String:
            if (escape)
                appendEscaped(m_out, *value.string());
            else
                m_out.append(*value.string());
            break;
        case MustacheValue::Type::Int:
            m_out.append(QString::number(value.toInt()));
            break;
        case MustacheValue::Type::Double:
            m_out.append(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
            break;
        case MustacheValue::Type::Bool:
            m_out.append(value.toBool() ? QLatin1StringView("true") : QLatin1StringView("false"));
            break;
        case MustacheValue::Type::Null:
        case MustacheValue::Type::List:
        case MustacheValue::Type::Map:
        case MustacheValue::Type::Filter:
            break;
        }
    }

    bool renderVariable(const MustacheNode &node)
    {
        MustacheValue holder;
        Ref ref;
        bool found = false;
        if (!evaluate(node.expression, node.line, holder, found, ref))
            return false;
        if (!found)
            return true;
        MustacheValue value = ref.data->value(ref.node);
        // Sections over filters format the variables inside them, where the
        // filter can; other values stay as they are.
        for (const MustacheValue::Filter *filter : m_sectionFilters) {
            MustacheValue result = (*filter)(value);
            if (!result.isNull())
                value = std::move(result);
        }
        append(value, m_escape && node.kind == MustacheNode::Kind::Variable);
        return checkOutput(node.line);
    }

    bool renderInside(const Ref &ref, int first, int end)
    {
        m_stack.push_back(ref);
        const bool ok = renderRange(first, end);
        m_stack.pop_back();
        return ok;
    }

    bool renderSection(const MustacheNode &node, int first, int end)
    {
        const bool inverted = node.kind == MustacheNode::Kind::InvertedSection;
        MustacheValue holder;
        Ref ref;
        bool found = false;
        if (!evaluate(node.expression, node.line, holder, found, ref))
            return false;
        if (!found)
            return inverted ? renderRange(first, end) : true;

        switch (ref.data->shape(ref.node)) {
        case MustacheData::Shape::Map: // truthy, even when empty
            return inverted ? true : renderInside(ref, first, end);
        case MustacheData::Shape::List: {
            qsizetype position = 0;
            Ref item = ref;
            bool more = ref.data->next(ref.node, position, &item.node);
            if (inverted)
                return more ? true : renderRange(first, end);
            if (m_listsInParts && more)
                return renderList(node, ref, item.node, position, first, end);
            for (; more; more = ref.data->next(ref.node, position, &item.node)) {
                if (!step(node.line) || !renderInside(item, first, end))
                    return false;
            }
            return true;
        }
        case MustacheData::Shape::Value:
            break;
        }

        const MustacheValue value = ref.data->value(ref.node);
        const bool truthy = value.isTruthy();
        if (inverted)
            return truthy ? true : renderRange(first, end);
        if (!truthy)
            return true;
        const MustacheValue::Filter *filter = value.filterFunction();
        if (filter && *filter)
            m_sectionFilters.push_back(filter);
        const bool ok = renderInside(ref, first, end);
        if (filter && *filter)
            m_sectionFilters.pop_back();
        return ok;
    }

    bool renderItems(const MustacheNode &node, const Ref &list, const std::vector<MustacheData::Node> &items,
                     size_t from, size_t to, int first, int end)
    {
        Ref item = list;
        for (size_t i = from; i < to; ++i) {
            item.node = items[i];
            if (!step(node.line) || !renderInside(item, first, end))
                return false;
        }
        return true;
    }

    // Renders the items of a list, the first of them given and `position`
    // past it; a long list in parts side by side.
    bool renderList(const MustacheNode &node, const Ref &list, MustacheData::Node firstItem, qsizetype position,
                    int first, int end)
    {
        std::vector<MustacheData::Node> items{firstItem};
        for (MustacheData::Node item; list.data->next(list.node, position, &item);)
            items.push_back(item);
        const qsizetype parts = sideBySideParts(qsizetype(items.size()), kItemsPerPart);
        if (parts < 2 || !renderParts(node, list, items, size_t(parts), first, end))
            return renderItems(node, list, items, 0, items.size(), first, end);
        return true;
    }

    // Renders the items in `parts` parts side by side and adds them in
    // order, a piece each. False, with nothing rendered, when a part
    // failed or the parts together pass the limits.
    bool renderParts(const MustacheNode &node, const Ref &list, const std::vector<MustacheData::Node> &items,
                     size_t parts, int first, int end)
    {
        SharedBudget shared(m_maxOutputLength);
        struct Part {
            QString text;
            qint64 steps = 0;
        };
        std::vector<std::optional<Part>> rendered(parts);
        runSideBySide(qsizetype(parts), [&](qsizetype part) {
            Renderer renderer(*this, shared);
            const size_t from = items.size() * size_t(part) / parts;
            const size_t to = items.size() * size_t(part + 1) / parts;
            if (renderer.renderItems(node, list, items, from, to, first, end))
                rendered[size_t(part)] = Part{renderer.m_out.take(), renderer.m_steps};
            else
                shared.stopped = true;
        });
        // A length a part widened holds from here on, also when the list is
        // rendered again item by item: it is only ever asked for once.
        if (shared.widened) {
            m_widened = true;
            m_maxOutputLength = shared.maxOutputLength;
            m_outputCheck = m_maxOutputLength - m_piecesLength;
        }

        qsizetype length = 0;
        qint64 steps = 0;
        for (const std::optional<Part> &part : rendered) {
            if (!part)
                return false;
            length += part->text.size();
            steps += part->steps;
        }
        if (m_steps + steps > m_limits.maxSteps || m_piecesLength + m_out.size() + length > m_maxOutputLength)
            return false;
        // The parts stay pieces of their own: joining them would copy the
        // whole text once more.
        m_piecesLength += m_out.size();
        if (m_out.size() > 0)
            m_pieces.append(m_out.take());
        m_out = Output();
        for (std::optional<Part> &part : rendered) {
            m_piecesLength += part->text.size();
            m_pieces.append(std::move(part->text));
        }
        m_outputCheck = m_maxOutputLength - m_piecesLength;
        m_steps += steps;
        return true;
    }

    bool renderRange(int begin, int end)
    {
        const std::vector<MustacheNode> &nodes = m_program.nodes;
        for (int i = begin; i < end;) {
            const MustacheNode &node = nodes[size_t(i)];
            if (!step(node.line))
                return false;
            switch (node.kind) {
            case MustacheNode::Kind::Text:
                m_out.append(QStringView(m_program.source).mid(node.textStart, node.textLength));
                if (!checkOutput(node.line))
                    return false;
                ++i;
                break;
            case MustacheNode::Kind::Variable:
            case MustacheNode::Kind::UnescapedVariable:
                if (!renderVariable(node))
                    return false;
                ++i;
                break;
            case MustacheNode::Kind::Section:
            case MustacheNode::Kind::InvertedSection:
                if (!renderSection(node, i + 1, node.end))
                    return false;
                i = node.end;
                break;
            }
        }
        return true;
    }

    const MustacheProgram &m_program;
    const MustacheTemplate::Limits &m_limits;
    const bool m_escape;
    const bool m_listsInParts;
    const MustacheValue &m_registered;
    // The registered values, and the reader of every MustacheValue made
    // while rendering.
    const MustacheValueData m_values;
    const MustacheData *m_data = nullptr;
    std::vector<int> m_valueKeys;
    std::vector<int> m_dataKeys;
    std::vector<Ref> m_stack;
    std::vector<const MustacheValue::Filter *> m_sectionFilters;
    // The text rendered so far: finished pieces, then the piece being
    // written.
    QStringList m_pieces;
    qint64 m_piecesLength = 0;
    Output m_out;
    qint64 m_maxOutputLength = m_limits.maxOutputLength;
    bool m_widened = false;
    qint64 m_steps = 0;
    MustacheError m_error;
    // A part of a list counts its steps and output from where the list
    // began, and adds them to the shared budget at each check.
    SharedBudget *m_shared = nullptr;
    qint64 m_baseSteps = 0;
    qint64 m_baseOutput = 0;
    qint64 m_countedSteps = 0;
    qint64 m_countedOutput = 0;
    // The step count and length of the piece being written at which the
    // budget is checked next.
    qint64 m_stepCheck = m_limits.maxSteps;
    qint64 m_outputCheck = m_maxOutputLength;
};

} // namespace

MustacheTemplate::MustacheTemplate(std::shared_ptr<const MustacheProgram> program)
    : m_program(std::move(program))
{
}

std::optional<MustacheTemplate> MustacheTemplate::compile(const QString &text, MustacheError *error,
                                                          ContentType contentType)
{
    std::optional<MustacheProgram> program = compileMustache(text, contentType, error);
    if (!program)
        return std::nullopt;
    return MustacheTemplate(std::make_shared<const MustacheProgram>(std::move(*program)));
}

MustacheTemplate::ContentType MustacheTemplate::contentType() const
{
    return m_program->contentType;
}

void MustacheTemplate::registerValue(const QString &key, MustacheValue value)
{
    MustacheMap registered = m_registered.map() ? *m_registered.map() : MustacheMap();
    registered.insert(key, std::move(value));
    m_registered = MustacheValue(std::move(registered));
}

std::optional<QString> MustacheTemplate::render(const MustacheValue &data, MustacheError *error) const
{
    return render(MustacheValueData(data), error);
}

std::optional<QString> MustacheTemplate::render(const MustacheData &data, MustacheError *error) const
{
    std::optional<QStringList> pieces = renderPieces(data, error);
    if (!pieces)
        return std::nullopt;
    if (pieces->size() == 1)
        return std::move(pieces->first());
    return pieces->join(QString());
}

std::optional<QStringList> MustacheTemplate::renderPieces(const MustacheData &data, MustacheError *error) const
{
    return Renderer(*m_program, m_limits, m_registered, m_listsInParts).run(data, error);
}

} // namespace tq
