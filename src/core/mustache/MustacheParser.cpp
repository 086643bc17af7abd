#include "mustache/MustacheProgram.h"

#include <algorithm>

namespace tq {
namespace {

constexpr int maxExpressionDepth = 16;
constexpr qsizetype maxQuotedLength = 40;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
}

QString quoted(QStringView text)
{
    if (text.size() > maxQuotedLength)
        return QLatin1Char('"') + text.left(maxQuotedLength).toString() + QStringLiteral("…\"");
    return QLatin1Char('"') + text.toString() + QLatin1Char('"');
}

// The text with every white-space character removed: the canonical form of a
// tag's expression, used to match a closing tag with its section.
QString withoutSpaces(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!isSpace(c))
            result.append(c);
    }
    return result;
}

// Recursive-descent parser of a tag's expression:
//   expression := primary [ "(" expression ")" ]
//   primary    := "." | identifier { "." identifier }
class ExpressionParser
{
public:
    ExpressionParser(QStringView text, std::vector<MustacheExpression> &expressions)
        : m_text(text)
        , m_expressions(expressions)
    {
    }

    // Index of the parsed expression, or -1 when the text is not one.
    int parse()
    {
        const int index = parseExpression(0);
        skipSpaces();
        if (index < 0 || m_pos != m_text.size())
            return -1;
        return index;
    }

private:
    void skipSpaces()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    int parseExpression(int depth)
    {
        if (depth > maxExpressionDepth)
            return -1;
        const int primary = parsePrimary();
        if (primary < 0)
            return -1;
        skipSpaces();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('(')) {
            ++m_pos;
            const int argument = parseExpression(depth + 1);
            if (argument < 0)
                return -1;
            skipSpaces();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')'))
                return -1;
            ++m_pos;
            MustacheExpression call;
            call.kind = MustacheExpression::Kind::Call;
            call.filter = primary;
            call.argument = argument;
            m_expressions.push_back(std::move(call));
            return int(m_expressions.size()) - 1;
        }
        return primary;
    }

    int parsePrimary()
    {
        skipSpaces();
        if (m_pos >= m_text.size())
            return -1;
        MustacheExpression expression;
        if (m_text[m_pos] == QLatin1Char('.')) {
            ++m_pos;
            expression.kind = MustacheExpression::Kind::Implicit;
        } else {
            expression.kind = MustacheExpression::Kind::Path;
            for (;;) {
                const qsizetype start = m_pos;
                while (m_pos < m_text.size() && isIdentifierChar(m_text[m_pos]))
                    ++m_pos;
                if (m_pos == start)
                    return -1;
                expression.path.push_back(m_text.mid(start, m_pos - start).toString());
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('.'))
                    ++m_pos;
                else
                    break;
            }
        }
        m_expressions.push_back(std::move(expression));
        return int(m_expressions.size()) - 1;
    }

    QStringView m_text;
    std::vector<MustacheExpression> &m_expressions;
    qsizetype m_pos = 0;
};

class Parser
{
public:
    Parser(const QString &text, MustacheTemplate::ContentType contentType)
        : m_text(text)
    {
        m_program.source = text;
        m_program.contentType = contentType;
    }

    std::optional<MustacheProgram> run(MustacheError *error)
    {
        if (!parse()) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return std::move(m_program);
    }

private:
    struct OpenSection {
        int node;
        int line;
        QString name; // canonical expression text
    };

    bool fail(MustacheError::Kind kind, int line, const QString &message)
    {
        m_error.kind = kind;
        m_error.line = line;
        m_error.message = message;
        return false;
    }

    bool parseError(int line, const QString &message) { return fail(MustacheError::Kind::ParseError, line, message); }

    void advanceLine(qsizetype to)
    {
        for (qsizetype i = m_lineCountedTo; i < to; ++i) {
            if (m_text[i] == QLatin1Char('\n'))
                ++m_line;
        }
        m_lineCountedTo = std::max(m_lineCountedTo, to);
    }

    void addText(qsizetype start, qsizetype end)
    {
        if (end <= start)
            return;
        MustacheNode node;
        node.kind = MustacheNode::Kind::Text;
        node.textStart = start;
        node.textLength = end - start;
        m_program.nodes.push_back(node);
    }

    // Parses the content of a tag as an expression; fails with a parse error.
    bool parseExpression(QStringView content, int line, int *index)
    {
        if (content.trimmed().isEmpty())
            return parseError(line, QStringLiteral("Missing tag name"));
        ExpressionParser parser(content, m_program.expressions);
        *index = parser.parse();
        if (*index < 0)
            return parseError(line, QStringLiteral("Invalid tag name ") + quoted(content.trimmed()));
        return true;
    }

    bool parse()
    {
        const qsizetype length = m_text.size();
        qsizetype pos = 0;
        while (pos < length) {
            const qsizetype tagStart = m_text.indexOf(m_open, pos);
            if (tagStart < 0)
                break;
            advanceLine(tagStart);
            const int line = m_line;

            const qsizetype afterOpen = tagStart + m_open.size();
            if (afterOpen >= length)
                return parseError(line, QStringLiteral("Unclosed Mustache tag"));

            QChar type = m_text[afterOpen];
            QString closing = m_close;
            qsizetype contentStart = afterOpen + 1;
            switch (type.unicode()) {
            case '#':
            case '^':
            case '/':
            case '!':
            case '>':
            case '%':
            case '&':
                break;
            case '{':
                closing = QLatin1Char('}') + m_close;
                break;
            case '=':
                closing = QLatin1Char('=') + m_close;
                break;
            default:
                type = QChar();
                contentStart = afterOpen;
                break;
            }
            const qsizetype closePos = m_text.indexOf(closing, contentStart);
            if (closePos < 0)
                return parseError(line, QStringLiteral("Unclosed Mustache tag"));
            const QStringView content = QStringView(m_text).mid(contentStart, closePos - contentStart);
            const qsizetype tagEnd = closePos + closing.size();

            // A standalone tag stands alone on its line, with nothing but
            // blanks around it: the whole line disappears from the output.
            qsizetype textEnd = tagStart;
            qsizetype next = tagEnd;
            if (!type.isNull() && type != QLatin1Char('{') && type != QLatin1Char('&')) {
                qsizetype lineStart = tagStart;
                while (lineStart > pos && isBlank(m_text[lineStart - 1]))
                    --lineStart;
                if (lineStart == 0 || m_text[lineStart - 1] == QLatin1Char('\n')) {
                    qsizetype lineEnd = tagEnd;
                    while (lineEnd < length && isBlank(m_text[lineEnd]))
                        ++lineEnd;
                    qsizetype after = -1;
                    if (lineEnd == length)
                        after = length;
                    else if (m_text[lineEnd] == QLatin1Char('\n'))
                        after = lineEnd + 1;
                    else if (m_text[lineEnd] == QLatin1Char('\r') && lineEnd + 1 < length
                             && m_text[lineEnd + 1] == QLatin1Char('\n'))
                        after = lineEnd + 2;
                    if (after >= 0) {
                        textEnd = lineStart;
                        next = after;
                    }
                }
            }
            addText(pos, textEnd);
            if (!handleTag(type, content, line))
                return false;
            pos = next;
        }
        addText(pos, length);

        if (!m_openSections.empty()) {
            const OpenSection &section = m_openSections.back();
            return parseError(section.line, QStringLiteral("Unclosed section ") + quoted(section.name));
        }
        return true;
    }

    bool handleTag(QChar type, QStringView content, int line)
    {
        switch (type.unicode()) {
        case '!':
            return true;
        case '=':
            return setDelimiters(content, line);
        case '%':
            return pragma(content, line);
        case '>':
            return fail(MustacheError::Kind::TemplateNotFound, line,
                        QStringLiteral("Partial template ") + quoted(content.trimmed()) + QStringLiteral(" not found"));
        case '#':
        case '^':
            return openSection(type == QLatin1Char('^'), content, line);
        case '/':
            return closeSection(content, line);
        default:
            return variable(type.isNull() ? MustacheNode::Kind::Variable : MustacheNode::Kind::UnescapedVariable,
                            content, line);
        }
    }

    bool setDelimiters(QStringView content, int line)
    {
        // Two words separated by white space, neither holding "=".
        std::vector<QStringView> parts;
        qsizetype i = 0;
        while (i < content.size()) {
            while (i < content.size() && isSpace(content[i]))
                ++i;
            const qsizetype start = i;
            while (i < content.size() && !isSpace(content[i]))
                ++i;
            if (i > start)
                parts.push_back(content.mid(start, i - start));
        }
        bool valid = parts.size() == 2;
        for (QStringView part : parts) {
            if (part.contains(QLatin1Char('=')))
                valid = false;
        }
        if (!valid)
            return parseError(line, QStringLiteral("Invalid set delimiters tag"));
        m_open = parts[0].toString();
        m_close = parts[1].toString();
        return true;
    }

    bool pragma(QStringView content, int line)
    {
        if (content.trimmed() == QLatin1String("CONTENT_TYPE:TEXT")) {
            if (m_seenContentTag) {
                return parseError(line, QStringLiteral("CONTENT_TYPE:TEXT pragma tag must prepend any Mustache "
                                                       "variable, section, or partial tag."));
            }
            m_program.contentType = MustacheTemplate::ContentType::Text;
        }
        // Pragmas this engine does not know are ignored.
        return true;
    }

    bool openSection(bool inverted, QStringView content, int line)
    {
        m_seenContentTag = true;
        if (int(m_openSections.size()) >= MustacheTemplate::maxSectionDepth)
            return parseError(line, QStringLiteral("Sections nested too deeply"));
        MustacheNode node;
        node.kind = inverted ? MustacheNode::Kind::InvertedSection : MustacheNode::Kind::Section;
        node.line = line;
        if (!parseExpression(content, line, &node.expression))
            return false;
        m_program.nodes.push_back(node);
        m_openSections.push_back({int(m_program.nodes.size()) - 1, line, withoutSpaces(content)});
        return true;
    }

    bool closeSection(QStringView content, int line)
    {
        // Only the name matters: the parsed expression is dropped again.
        const size_t expressionCount = m_program.expressions.size();
        int expression = -1;
        if (!parseExpression(content, line, &expression))
            return false;
        m_program.expressions.resize(expressionCount);
        if (m_openSections.empty() || m_openSections.back().name != withoutSpaces(content))
            return parseError(line, QStringLiteral("Unmatched closing tag"));
        m_program.nodes[size_t(m_openSections.back().node)].end = int(m_program.nodes.size());
        m_openSections.pop_back();
        return true;
    }

    bool variable(MustacheNode::Kind kind, QStringView content, int line)
    {
        m_seenContentTag = true;
        MustacheNode node;
        node.kind = kind;
        node.line = line;
        if (!parseExpression(content, line, &node.expression))
            return false;
        m_program.nodes.push_back(node);
        return true;
    }

    const QString &m_text;
    MustacheProgram m_program;
    MustacheError m_error;
    QString m_open = QStringLiteral("{{");
    QString m_close = QStringLiteral("}}");
    std::vector<OpenSection> m_openSections;
    bool m_seenContentTag = false;
    int m_line = 1;
    qsizetype m_lineCountedTo = 0;
};

} // namespace

std::optional<MustacheProgram> compileMustache(const QString &text, MustacheTemplate::ContentType contentType,
                                               MustacheError *error)
{
    std::optional<MustacheProgram> program = Parser(text, contentType).run(error);
    if (!program)
        return program;
    // Number the distinct name parts: a rendering asks its data about each
    // one once, then looks keys up by number.
    for (MustacheExpression &expression : program->expressions) {
        for (const QString &part : expression.path) {
            const auto known = std::find(program->keys.begin(), program->keys.end(), part);
            expression.keys.push_back(int(known - program->keys.begin()));
            if (known == program->keys.end())
                program->keys.push_back(part);
        }
    }
    return program;
}

} // namespace tq
