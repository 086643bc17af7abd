#include "richtext/RtfWriter.h"

#include "platform/BufferPool.h"
#include "platform/SideBySide.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QImageReader>
#include <QStringEncoder>
#include <QThread>

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace tq {

namespace {

constexpr char16_t kAttachmentChar = 0xFFFC;
// The text system's default font, size and the font of runs that name none.
constexpr double kDefaultFontSize = 12;
const QString kDefaultFont = QStringLiteral("Helvetica");

int twips(double points)
{
    return int(std::lround(std::clamp(points, -1.0e6, 1.0e6) * 20.0));
}

// The bytes written, through a cursor into a buffer: appending a few
// bytes costs a bounds check and a copy. The buffer grows by doubling and
// holds the whole output.
class Output
{
public:
    // `storage`, empty, gives the room it has.
    explicit Output(qsizetype expected, QByteArray storage = QByteArray()) : m_data(std::move(storage))
    {
        grow(expected);
    }

    void append(const char *bytes, qsizetype count)
    {
        ensure(count);
        std::memcpy(m_cursor, bytes, std::size_t(count));
        m_cursor += count;
    }
    void append(QByteArrayView bytes)
    {
        if (!bytes.isEmpty())
            append(bytes.data(), bytes.size());
    }
    template<std::size_t N>
    void append(const char (&literal)[N])
    {
        append(literal, qsizetype(N - 1));
    }
    void append(char c)
    {
        ensure(1);
        *m_cursor++ = c;
    }
    void appendNumber(int value)
    {
        ensure(12);
        m_cursor = std::to_chars(m_cursor, m_cursor + 12, value).ptr;
    }
    // Room for `count` more bytes, to be written through the returned
    // pointer and then passed to advance().
    char *room(qsizetype count)
    {
        ensure(count);
        return m_cursor;
    }
    void advance(qsizetype count) { m_cursor += count; }

    Output &operator+=(char c)
    {
        append(c);
        return *this;
    }
    template<std::size_t N>
    Output &operator+=(const char (&literal)[N])
    {
        append(literal);
        return *this;
    }
    Output &operator+=(QByteArrayView bytes)
    {
        append(bytes);
        return *this;
    }

    // Everything written.
    QByteArray take()
    {
        m_data.resize(m_cursor - m_data.data());
        return std::move(m_data);
    }

private:
    void ensure(qsizetype count)
    {
        if (m_end - m_cursor < count)
            grow(count);
    }
    void grow(qsizetype count)
    {
        const qsizetype used = m_data.isEmpty() ? 0 : m_cursor - m_data.data();
        m_data.resize(std::max(used + count, 2 * m_data.size()));
        m_cursor = m_data.data() + used;
        m_end = m_data.data() + m_data.size();
    }
    QByteArray m_data;
    char *m_cursor = nullptr;
    char *m_end = nullptr;
};

void appendNumber(Output &out, int value)
{
    out.appendNumber(value);
}

void appendUnicodeEscape(Output &out, char16_t u)
{
    out.append("\\u");
    out.appendNumber(u > 32767 ? int(u) - 65536 : int(u));
    out.append('?');
}

// One character escaped for RTF: ASCII as it is, everything else as \uN
// with a "?" for readers without Unicode support (the document says \uc1).
// Other control characters are dropped.
void appendEscapedChar(Output &out, char16_t u)
{
    switch (u) {
    case u'\\': out.append("\\\\"); return;
    case u'{': out.append("\\{"); return;
    case u'}': out.append("\\}"); return;
    case u'\t': out.append("\\tab "); return;
    case u'\n': out.append("\\par\n"); return;
    case 0x2028: out.append("\\line "); return;
    case 0x00A0: out.append("\\~"); return;
    default: break;
    }
    if (u >= 0x20 && u < 0x7f)
        out.append(char(u));
    else if (u >= 0x80)
        appendUnicodeEscape(out, u);
}

void appendEscaped(Output &out, QStringView text)
{
    for (const QChar c : text)
        appendEscapedChar(out, c.unicode());
}

// A font name for the font table: in code page 1252 when it fits, so that
// every reader gets it, else with \uN escapes.
void appendFontName(Output &out, QStringView name)
{
    QStringEncoder encoder("windows-1252");
    QByteArray bytes;
    if (encoder.isValid()) {
        bytes = encoder.encode(name);
        if (encoder.hasError())
            bytes.clear();
    }
    if (!bytes.isEmpty() || name.isEmpty()) {
        for (const char b : std::as_const(bytes)) {
            const auto u = static_cast<unsigned char>(b);
            if (u >= 0x20 && u < 0x7f) {
                out.append(b);
            } else if (u >= 0x80) {
                out.append("\\'");
                out.append(QByteArray::number(u, 16).rightJustified(2, '0'));
            }
        }
        return;
    }
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f)
            out.append(char(u));
        else if (u >= 0x80)
            appendUnicodeEscape(out, u);
    }
}

// Whether a direction class is written right to left (1), left to right
// (-1) or takes the direction of the text around it (0).
int strongDirection(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
        return 1;
    case QChar::DirL:
        return -1;
    default:
        return 0;
    }
}

// Whether a character (or surrogate pair starting at `i`) is written right to left.
int strongDirection(QStringView text, qsizetype i)
{
    char32_t ucs4 = text.at(i).unicode();
    if (QChar::isHighSurrogate(ucs4) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        ucs4 = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    return strongDirection(QChar::direction(ucs4));
}

// What the writer needs to know of each ASCII character: its direction,
// and whether it is written as it is.
struct AsciiTable
{
    qint8 direction[128];
    bool plain[128];

    AsciiTable()
    {
        for (char16_t u = 0; u < 128; ++u) {
            direction[u] = qint8(strongDirection(QChar::direction(char32_t(u))));
            plain[u] = u >= 0x20 && u < 0x7f && u != u'\\' && u != u'{' && u != u'}';
        }
    }
};

const AsciiTable &asciiTable()
{
    static const AsciiTable table;
    return table;
}

QByteArray hexLines(const QByteArray &data)
{
    QByteArray out;
    const QByteArray hex = data.toHex();
    out.reserve(hex.size() + hex.size() / 128 + 2);
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += '\n';
        out += hex.mid(i, 128);
    }
    out += '\n';
    return out;
}

QByteArray imageFormat(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (data.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    return {};
}

// The character attributes as the writer spells them: indexes into the
// font and colour tables and sizes in the units written. Runs of equal
// styles share one spelling.
struct CharacterStyle
{
    int font = -1;          // -1: none named
    int halfPoints = 0;
    bool sized = false;     // false: the default size stands in for none
    qint8 bold = -1;        // -1: not set, else 0 or 1
    qint8 italic = -1;
    qint8 underline = -1;
    qint8 strikethrough = -1;
    int foreground = 0;     // 0: none, else the colour table index
    int background = 0;
    qint8 superscript = -2; // -2: not set, else -1, 0 or 1
    bool raised = false;    // whether baseline is set
    int baseline = 0;       // half points

    bool operator==(const CharacterStyle &other) const = default;
};

size_t qHash(const CharacterStyle &s, size_t seed = 0)
{
    // Packed into three words: one lookup per piece of text.
    const auto word = [](int high, int low) { return quint64(quint32(high)) << 32 | quint32(low); };
    const int flags = (s.bold + 1) | (s.italic + 1) << 2 | (s.underline + 1) << 4 | (s.strikethrough + 1) << 6
        | (s.superscript + 2) << 8 | int(s.sized) << 11 | int(s.raised) << 12;
    return qHashMulti(seed, word(s.font, s.halfPoints), word(s.foreground, s.background), word(s.baseline, flags));
}

qint8 flag(const std::optional<bool> &value)
{
    return value ? qint8(*value) : qint8(-1);
}

// Where a part of a text written in parts starts: the start of a
// paragraph, the run that holds it (and where that run starts), and the
// number of attachment characters before it, which names its attachments.
struct RtfPart
{
    qsizetype position = 0;
    qsizetype runIndex = 0;
    qsizetype runStart = 0;
    int attachmentIndex = 0;
};

class Writer
{
public:
    Writer(RtfWriter::Attachments mode, const QStringList &fileNames) : m_mode(mode), m_fileNames(fileNames) {}

    // Takes the fonts and colours of `text` into the tables; the expected
    // size of its RTF.
    qsizetype prepare(const AttributedString &text);
    void write(const AttributedString &text, Output &out);

    // The document's start with the font and colour tables, the paragraphs
    // of one part, and the document's end: write() in steps, for texts
    // written in parts. A writer copied after prepare() writes any part.
    void writeHeader(Output &out) const;
    void writeParagraphs(const AttributedString &text, Output &out, const RtfPart &part, qsizetype end);
    static void writeTrailer(Output &out) { out += "}\n"; }

private:
    CharacterStyle characterStyle(const TextAttributes &a) const;
    static QByteArray characterProperties(const CharacterStyle &style);
    // The index in m_spellings of the character properties of `a`.
    qsizetype characterSpelling(const TextAttributes &a);
    static void appendParagraphProperties(Output &out, const TextAttributes &a);
    static void appendDirected(Output &out, QStringView text, bool &rightToLeft);
    void writePiece(Output &out, QStringView text, const TextAttributes &attributes);
    void writeAttachment(Output &out, const TextAttachment &attachment);

    RtfWriter::Attachments m_mode;
    const QStringList &m_fileNames;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    // Each distinct style spelt once, and the styles of the attributes seen
    // last by their address: runs that share one copy of their attributes
    // (the text is not changed while it is written) skip the lookup.
    QHash<CharacterStyle, qsizetype> m_styleIndex;
    QList<QByteArray> m_spellings;
    struct Recent
    {
        const TextAttributes *attributes = nullptr;
        qsizetype spelling = 0;
    };
    std::array<Recent, 64> m_recent;
    int m_attachmentIndex = 0;
};

CharacterStyle Writer::characterStyle(const TextAttributes &a) const
{
    CharacterStyle s;
    if (a.fontFamily)
        s.font = m_fontIndex.value(*a.fontFamily, -1);
    s.halfPoints = int(std::lround(std::clamp(a.fontSize.value_or(kDefaultFontSize), 0.5, 2000.0) * 2));
    s.sized = a.fontSize.has_value();
    s.bold = flag(a.bold);
    s.italic = flag(a.italic);
    s.underline = flag(a.underline);
    s.strikethrough = flag(a.strikethrough);
    if (a.foregroundColor)
        s.foreground = m_colorIndex.value(a.foregroundColor->rgb(), -1) + 1;
    if (a.backgroundColor)
        s.background = m_colorIndex.value(a.backgroundColor->rgb(), -1) + 1;
    if (a.superscript)
        s.superscript = qint8(*a.superscript > 0 ? 1 : (*a.superscript < 0 ? -1 : 0));
    if (a.baselineOffset) {
        s.raised = true;
        s.baseline = int(std::lround(std::clamp(*a.baselineOffset, -1000.0, 1000.0) * 2));
    }
    return s;
}

// The control words of font, size, weight and slant, for Latin text or
// associated with the text of other scripts.
struct FontWords
{
    const char *font;
    const char *size;
    const char *bold;
    const char *notBold;
    const char *italic;
    const char *notItalic;
};
constexpr FontWords kWords{"\\f", "\\fs", "\\b", "\\b0", "\\i", "\\i0"};
constexpr FontWords kAssociatedWords{"\\af", "\\afs", "\\ab", "\\ab0", "\\ai", "\\ai0"};

void appendFontStyling(Output &out, const CharacterStyle &s, const FontWords &words)
{
    if (s.font >= 0) {
        out += words.font;
        appendNumber(out, s.font);
    }
    out += words.size;
    appendNumber(out, s.halfPoints);
    if (s.bold >= 0)
        out += s.bold ? words.bold : words.notBold;
    if (s.italic >= 0)
        out += s.italic ? words.italic : words.notItalic;
}

QByteArray Writer::characterProperties(const CharacterStyle &s)
{
    // Font, size, weight and slant are written for each class of script:
    // after \rtlch for complex scripts, after \dbch for East Asian ones and
    // after \loch for the rest, so that every script keeps its styling.
    // Every run gets a size, the default one when it has none.
    Output p(160);
    p += "{\\rtlch";
    appendFontStyling(p, s, kAssociatedWords);
    p += " \\ltrch\\dbch";
    appendFontStyling(p, s, kAssociatedWords);
    p += " \\loch";
    appendFontStyling(p, s, kWords);
    if (s.underline >= 0)
        p += s.underline ? "\\ul" : "\\ulnone";
    if (s.strikethrough >= 0)
        p += s.strikethrough ? "\\strike" : "\\strike0";
    if (s.foreground) {
        p += "\\cf";
        appendNumber(p, s.foreground);
    }
    if (s.background) {
        p += "\\cb";
        appendNumber(p, s.background);
        p += "\\chcbpat";
        appendNumber(p, s.background);
    }
    if (s.superscript != -2)
        p += s.superscript > 0 ? "\\super" : (s.superscript < 0 ? "\\sub" : "\\nosupersub");
    if (s.raised) {
        p += s.baseline < 0 ? "\\dn" : "\\up";
        appendNumber(p, std::abs(s.baseline));
    }
    // Our own reader learns that the size above only stands in for none.
    if (!s.sized)
        p += "\\tqnosize";
    p += ' ';
    return p.take();
}

void Writer::appendParagraphProperties(Output &out, const TextAttributes &a)
{
    out += "\\pard";
    const bool rightToLeft = a.baseWritingDirection == WritingDirection::RightToLeft;
    if (rightToLeft)
        out += "\\rtlpar";
    else if (a.baseWritingDirection == WritingDirection::LeftToRight)
        out += "\\ltrpar";
    if (rightToLeft && (!a.alignment || *a.alignment == TextAlignment::Natural)) {
        // Readers without natural alignment start right-to-left paragraphs at
        // the right; \qnatural (or our \tqnoalign, for none) then keeps it
        // natural for those that know it.
        out += a.alignment ? "\\qr\\qnatural" : "\\qr\\tqnoalign";
    } else if (a.alignment) {
        switch (*a.alignment) {
        case TextAlignment::Natural: out += "\\qnatural"; break;
        case TextAlignment::Left: out += "\\ql"; break;
        case TextAlignment::Right: out += "\\qr"; break;
        case TextAlignment::Center: out += "\\qc"; break;
        case TextAlignment::Justified: out += "\\qj"; break;
        }
    }
    if (a.tabStops) {
        for (const TabStop &tab : *a.tabStops) {
            if (tab.alignment == TextAlignment::Right)
                out += "\\tqr";
            else if (tab.alignment == TextAlignment::Center)
                out += "\\tqc";
            out += "\\tx";
            appendNumber(out, twips(tab.location));
        }
    }
    const auto appendTwips = [&out](const char *word, double points) {
        out += word;
        appendNumber(out, twips(points));
    };
    if (a.headIndent)
        appendTwips("\\li", *a.headIndent);
    if (a.firstLineHeadIndent)
        appendTwips("\\fi", *a.firstLineHeadIndent - a.headIndent.value_or(0));
    if (a.tailIndent)
        appendTwips("\\ri", *a.tailIndent);
    if (a.paragraphSpacingBefore)
        appendTwips("\\sb", *a.paragraphSpacingBefore);
    if (a.paragraphSpacingAfter)
        appendTwips("\\sa", *a.paragraphSpacingAfter);
    if (a.lineHeightMultiple) {
        out += "\\sl";
        appendNumber(out, int(std::lround(std::clamp(*a.lineHeightMultiple, 0.0, 100.0) * 240)));
        out += "\\slmult1";
    }
    out += '\n';
}

void Writer::writeAttachment(Output &out, const TextAttachment &attachment)
{
    const int index = m_attachmentIndex++;
    const QByteArray format = imageFormat(attachment.data);
    Output goal(32);
    if (attachment.width > 0) {
        goal += "\\picwgoal";
        appendNumber(goal, twips(attachment.width));
    }
    if (attachment.height > 0) {
        goal += "\\pichgoal";
        appendNumber(goal, twips(attachment.height));
    }

    switch (m_mode) {
    case RtfWriter::Attachments::PackageFiles: {
        const QString name = index < m_fileNames.size() ? m_fileNames.at(index) : attachment.fileName;
        out += "{{\\NeXTGraphic ";
        appendEscaped(out, name);
        out += " \\width";
        appendNumber(out, twips(attachment.width));
        out += " \\height";
        appendNumber(out, twips(attachment.height));
        out += " \\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\\'ac}";
        return;
    }
    case RtfWriter::Attachments::EmbeddedPictures:
    case RtfWriter::Attachments::Embedded:
        break;
    }

    if (!format.isEmpty()) {
        QBuffer buffer;
        buffer.setData(attachment.data);
        QImageReader reader(&buffer);
        const QSize pixels = reader.size();
        out += "{\\*\\shppict{\\pict\\" + format + "blip";
        if (pixels.isValid()) {
            out += "\\picw";
            appendNumber(out, pixels.width());
            out += "\\pich";
            appendNumber(out, pixels.height());
        }
        out += goal.take();
        if (m_mode == RtfWriter::Attachments::Embedded) {
            out += "{\\*\\tqfilename ";
            appendEscaped(out, attachment.fileName);
            out += "}";
        }
        out += hexLines(attachment.data) + "}}";
        return;
    }
    if (m_mode == RtfWriter::Attachments::Embedded) {
        out += "{\\*\\tqattachment\\tqwidth";
        appendNumber(out, twips(attachment.width));
        out += "\\tqheight";
        appendNumber(out, twips(attachment.height));
        out += "{\\*\\tqfilename ";
        appendEscaped(out, attachment.fileName);
        out += "}" + hexLines(attachment.data) + "}";
    }
}

// Text escaped, its right-to-left stretches marked as such (\rtlch), the
// rest as left to right; characters without a direction of their own stay
// in the stretch before them. Stretches of ASCII written as they are go
// in one copy.
void Writer::appendDirected(Output &out, QStringView text, bool &rightToLeft)
{
    const AsciiTable &ascii = asciiTable();
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!rightToLeft && s[i] < 0x80 && ascii.plain[s[i]]) {
            qsizetype end = i + 1;
            while (end < n && s[end] < 0x80 && ascii.plain[s[end]])
                ++end;
            char *to = out.room(end - i);
            for (qsizetype k = i; k < end; ++k)
                *to++ = char(s[k]);
            out.advance(end - i);
            i = end;
            continue;
        }
        const char16_t u = s[i];
        const int direction = u < 0x80 ? ascii.direction[u] : strongDirection(text, i);
        if (direction != 0 && (direction > 0) != rightToLeft) {
            rightToLeft = direction > 0;
            if (rightToLeft)
                out += "\\rtlch ";
            else
                out += "\\ltrch\\loch ";
        }
        appendEscapedChar(out, u);
        ++i;
    }
}

qsizetype Writer::characterSpelling(const TextAttributes &a)
{
    Recent &recent = m_recent[(quintptr(&a) >> 4) % m_recent.size()];
    if (recent.attributes == &a)
        return recent.spelling;
    const CharacterStyle style = characterStyle(a);
    auto known = m_styleIndex.constFind(style);
    if (known == m_styleIndex.cend()) {
        known = m_styleIndex.insert(style, m_spellings.size());
        m_spellings.append(characterProperties(style));
    }
    recent = {&a, known.value()};
    return known.value();
}

void Writer::writePiece(Output &out, QStringView text, const TextAttributes &attributes)
{
    if (attributes.link) {
        out += "{\\field{\\*\\fldinst{HYPERLINK \"";
        QStringView url = *attributes.link;
        for (qsizetype i = 0; i < url.size(); ++i) {
            if (url[i] == u'"')
                out += "%22";
            else
                appendEscapedChar(out, url[i].unicode());
        }
        out += "\"}}{\\fldrslt ";
    }
    out += m_spellings.at(characterSpelling(attributes));
    bool rightToLeft = false;
    qsizetype start = 0;
    if (attributes.attachment) {
        for (qsizetype i = text.indexOf(QChar(kAttachmentChar)); i >= 0;
             i = text.indexOf(QChar(kAttachmentChar), start)) {
            appendDirected(out, text.mid(start, i - start), rightToLeft);
            writeAttachment(out, *attributes.attachment);
            start = i + 1;
        }
    }
    appendDirected(out, text.mid(start), rightToLeft);
    out += '}';
    if (attributes.link)
        out += "}}";
}

qsizetype Writer::prepare(const AttributedString &text)
{
    // Font 0 is the default one, for runs that name no font.
    m_fonts.append(kDefaultFont);
    m_fontIndex.insert(kDefaultFont, 0);
    qsizetype attachmentBytes = 0;
    // Attributes met lately by their address, whose fonts and colours are
    // in the tables already.
    std::array<const TextAttributes *, 64> taken{};
    for (const AttributeRun &run : text.runs()) {
        const TextAttributes &a = run.attributes;
        if (a.attachment && m_mode != RtfWriter::Attachments::PackageFiles)
            attachmentBytes += a.attachment->data.size();
        const TextAttributes *&slot = taken[(quintptr(&a) >> 4) % taken.size()];
        if (slot == &a)
            continue;
        slot = &a;
        if (a.fontFamily && !m_fontIndex.contains(*a.fontFamily)) {
            m_fontIndex.insert(*a.fontFamily, int(m_fonts.size()));
            m_fonts.append(*a.fontFamily);
        }
        for (const std::optional<QColor> *color : {&a.foregroundColor, &a.backgroundColor}) {
            if (*color && !m_colorIndex.contains((*color)->rgb())) {
                m_colorIndex.insert((*color)->rgb(), int(m_colors.size()));
                m_colors.append((*color)->rgb());
            }
        }
    }

    // The text, the styling of every run and the attachments' hex digits.
    return 1024 + text.length() + text.runs().size() * 80 + attachmentBytes * 2 + attachmentBytes / 32;
}

void Writer::write(const AttributedString &text, Output &out)
{
    writeHeader(out);
    writeParagraphs(text, out, RtfPart(), text.length());
    writeTrailer(out);
}

void Writer::writeHeader(Output &out) const
{
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        QString name = m_fonts.at(i);
        name.remove(u';').remove(u'{').remove(u'}').remove(u'\\');
        out += "{\\f";
        appendNumber(out, int(i));
        out += "\\fnil\\fcharset0 ";
        appendFontName(out, name);
        out += ";}";
    }
    out += "}\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(m_colors)) {
        out += "\\red";
        appendNumber(out, qRed(rgb));
        out += "\\green";
        appendNumber(out, qGreen(rgb));
        out += "\\blue";
        appendNumber(out, qBlue(rgb));
        out += ';';
    }
    out += "}\n";
}

void Writer::writeParagraphs(const AttributedString &text, Output &out, const RtfPart &part, qsizetype end)
{
    const QString &string = text.text();
    const QList<AttributeRun> &runs = text.runs();
    qsizetype runIndex = part.runIndex;
    qsizetype runStart = part.runStart;
    qsizetype position = part.position;
    m_attachmentIndex = part.attachmentIndex;
    while (position < end) {
        qsizetype paragraphEnd = string.indexOf(u'\n', position);
        paragraphEnd = paragraphEnd < 0 ? string.size() : paragraphEnd + 1;
        while (runStart + runs[runIndex].length <= position) {
            runStart += runs[runIndex].length;
            ++runIndex;
        }
        appendParagraphProperties(out, runs[runIndex].attributes);
        while (position < paragraphEnd) {
            while (runStart + runs[runIndex].length <= position) {
                runStart += runs[runIndex].length;
                ++runIndex;
            }
            const qsizetype pieceEnd = std::min(paragraphEnd, runStart + runs[runIndex].length);
            writePiece(out, QStringView(string).mid(position, pieceEnd - position), runs[runIndex].attributes);
            position = pieceEnd;
        }
    }
}

// The parts of `text`: each but the last ends at the end of the first
// paragraph that takes it to `partLength` code units or more.
std::vector<RtfPart> partsOf(const AttributedString &text, qsizetype partLength)
{
    const QString &string = text.text();
    const QList<AttributeRun> &runs = text.runs();
    std::vector<RtfPart> parts(1);
    RtfPart next;
    qsizetype counted = 0; // attachment characters before this are counted
    while (true) {
        const qsizetype lineBreak = string.indexOf(u'\n', next.position + std::max<qsizetype>(partLength, 1) - 1);
        if (lineBreak < 0 || lineBreak + 1 >= string.size())
            return parts;
        const qsizetype cut = lineBreak + 1;
        // The writer names an attachment for each attachment character of
        // a run that has an attachment.
        while (counted < cut) {
            while (next.runStart + runs[next.runIndex].length <= counted)
                next.runStart += runs[next.runIndex++].length;
            const qsizetype to = std::min(cut, next.runStart + runs[next.runIndex].length);
            if (runs[next.runIndex].attributes->attachment)
                next.attachmentIndex += int(QStringView(string).sliced(counted, to - counted).count(QChar(kAttachmentChar)));
            counted = to;
        }
        while (next.runStart + runs[next.runIndex].length <= cut)
            next.runStart += runs[next.runIndex++].length;
        next.position = cut;
        parts.push_back(next);
    }
}

// A text is written in parts of at least this many code units.
constexpr qsizetype kMinPartLength = 64 * 1024;

// The room of the parts, kept from one writing to the next.
using PartPool = BufferPool<QByteArray, RtfWriter>;

} // namespace

QByteArray RtfWriter::write(const AttributedString &text, Attachments attachments, const QStringList &fileNames)
{
    Writer writer(attachments, fileNames);
    Output out(writer.prepare(text));
    writer.write(text, out);
    return out.take();
}

namespace {

// About two parts for each thread, so that a long paragraph holds up its
// thread less.
qsizetype partLengthFor(const AttributedString &text)
{
    const qsizetype parts = 2 * std::max(1, QThread::idealThreadCount());
    return std::max(kMinPartLength, text.length() / parts);
}

// The RTF of a text in parts cut at paragraph ends, each made from the
// styling at its start, on any thread.
class PartedText
{
public:
    PartedText(const AttributedString &text, RtfWriter::Attachments attachments, const QStringList &fileNames,
               qsizetype partLength)
        : m_text(text), m_prepared(attachments, fileNames)
    {
        m_prepared.prepare(text);
        m_parts = partsOf(text, partLength);
    }

    qsizetype count() const { return qsizetype(m_parts.size()); }

    QByteArray part(qsizetype index) const
    {
        const size_t i = size_t(index);
        // A writer of its own: the tables are shared, the styles it spells
        // are its own.
        Writer writer = m_prepared;
        const bool last = i + 1 == m_parts.size();
        const RtfPart &part = m_parts[i];
        const RtfPart &next = last ? part : m_parts[i + 1];
        const qsizetype end = last ? m_text.length() : next.position;
        const qsizetype runCount = (last ? m_text.runs().size() : next.runIndex + 1) - part.runIndex;
        const qsizetype expected = 1024 + end - part.position + runCount * 80;
        Output out(expected, PartPool::standard().take(expected));
        if (i == 0)
            writer.writeHeader(out);
        writer.writeParagraphs(m_text, out, part, end);
        if (last)
            Writer::writeTrailer(out);
        return out.take();
    }

private:
    const AttributedString &m_text;
    Writer m_prepared;
    std::vector<RtfPart> m_parts;
};

} // namespace

bool RtfWriter::encode(QIODevice *device, const AttributedString &text, Attachments attachments,
                       const QStringList &fileNames, qsizetype partLength)
{
    const PartedText parted(text, attachments, fileNames, partLength > 0 ? partLength : partLengthFor(text));
    // After a write fails, parts are no longer made, nor written.
    std::atomic<bool> failed = false;
    runSideBySideInOrder(
        parted.count(),
        [&](qsizetype i) { return failed.load(std::memory_order_relaxed) ? QByteArray() : parted.part(i); },
        [&](QByteArray &&bytes) {
            if (!failed.load(std::memory_order_relaxed) && device->write(bytes) != bytes.size())
                failed = true;
            PartPool::standard().give(std::move(bytes));
        });
    return !failed;
}

} // namespace tq
