#include "richtext/RtfReader.h"

#include "richtext/AttachmentName.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tq {

namespace {

constexpr char16_t kAttachmentChar = 0xFFFC;
constexpr int kMaxTabStops = 256;
constexpr int kMaxUnicodeSkip = 16;

enum class Destination {
    Text,        // visible text
    Skip,        // ignored, with everything inside
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    NeXTGraphic,
    Attachment,  // our own flat-form attachment
    AttachmentName,
};

struct ParagraphState
{
    std::optional<TextAlignment> alignment;
    std::optional<int> leftIndent;  // twips
    std::optional<int> rightIndent;
    std::optional<int> firstIndent;
    std::optional<int> spaceBefore;
    std::optional<int> spaceAfter;
    std::optional<int> lineSpacing;
    bool lineSpacingMultiple = false;
    std::optional<QList<TabStop>> tabs;
    TextAlignment pendingTabAlignment = TextAlignment::Left;
};

struct GroupState
{
    Destination destination = Destination::Text;
    TextAttributes characters;  // character fields only
    ParagraphState paragraph;
    std::optional<QString> link;
    int unicodeSkip = 1;
    int codepage = 1252;
    int fieldIndex = -1;
    bool starPending = false;    // "{\*" seen, destination word not yet
    bool swallowNextChar = false;
    bool ownsPicture = false;    // the group that opened a \pict
    bool ownsGraphic = false;    // the group that opened a \NeXTGraphic
    bool ownsAttachment = false; // the group that opened our attachment
};

struct FontEntry
{
    QString name;
    int codepage = 0;  // 0: the document's
};

int codepageForCharset(int charset)
{
    switch (charset) {
    case 2: return -1;  // symbol: bytes are taken as they are
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

const char *icuNameForCodepage(int codepage)
{
    switch (codepage) {
    case 437: return "ibm-437";
    case 850: return "ibm-850";
    case 852: return "ibm-852";
    case 866: return "ibm-866";
    case 874: return "windows-874";
    case 932: return "windows-932";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 1361: return "johab";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

// Characters that bytes of a code page stand for, through ICU's converters.
class CodepageDecoder
{
public:
    CodepageDecoder() = default;
    CodepageDecoder(const CodepageDecoder &) = delete;
    CodepageDecoder &operator=(const CodepageDecoder &) = delete;
    ~CodepageDecoder()
    {
        for (UConverter *converter : std::as_const(m_converters))
            if (converter)
                ucnv_close(converter);
    }

    QString decode(const QByteArray &bytes, int codepage)
    {
        if (bytes.isEmpty())
            return {};
        if (codepage < 0)
            return QString::fromLatin1(bytes);
        UConverter *converter = converterFor(codepage);
        if (!converter)
            converter = converterFor(1252);
        if (!converter)
            return QString::fromLatin1(bytes);
        ucnv_reset(converter);
        QString result(bytes.size() * 2 + 2, Qt::Uninitialized);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar *>(result.data()),
                                             int32_t(result.size()), bytes.constData(), int32_t(bytes.size()),
                                             &status);
        if (U_FAILURE(status))
            return QString::fromLatin1(bytes);
        result.truncate(length);
        return result;
    }

private:
    UConverter *converterFor(int codepage)
    {
        const auto found = m_converters.constFind(codepage);
        if (found != m_converters.cend())
            return found.value();
        UConverter *converter = nullptr;
        if (const char *name = icuNameForCodepage(codepage)) {
            UErrorCode status = U_ZERO_ERROR;
            converter = ucnv_open(name, &status);
            if (U_FAILURE(status))
                converter = nullptr;
        }
        m_converters.insert(codepage, converter);
        return converter;
    }

    QHash<int, UConverter *> m_converters;
};

QString hyperlinkTarget(const QString &instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString rest = trimmed.mid(9).trimmed();
    // Switches such as \l "anchor" may come first.
    QString target;
    while (!rest.isEmpty()) {
        if (rest.startsWith(u'"')) {
            const qsizetype end = rest.indexOf(u'"', 1);
            const QString quoted = end > 0 ? rest.mid(1, end - 1) : rest.mid(1);
            return target.isEmpty() ? quoted : target + u'#' + quoted;
        }
        if (rest.startsWith(u'\\')) {
            const bool anchor = rest.startsWith(QLatin1String("\\l"));
            qsizetype space = rest.indexOf(u' ');
            rest = space < 0 ? QString() : rest.mid(space + 1).trimmed();
            if (anchor && rest.startsWith(u'"')) {
                const qsizetype end = rest.indexOf(u'"', 1);
                const QString quoted = end > 0 ? rest.mid(1, end - 1) : rest.mid(1);
                target += u'#' + quoted;
                rest = end > 0 ? rest.mid(end + 1).trimmed() : QString();
            }
            continue;
        }
        const qsizetype space = rest.indexOf(u' ');
        return space < 0 ? rest : rest.left(space);
    }
    return target;
}

class Parser
{
public:
    Parser(const QByteArray &data, const RtfReader::AttachmentResolver &resolver)
        : m_data(data), m_resolver(resolver)
    {
        m_stack.append(GroupState{});
    }

    AttributedString run();

private:
    GroupState &state() { return m_stack.last(); }

    void openGroup();
    void closeGroup();
    void controlWord(const QByteArray &word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void unicodeChar(char16_t unit);
    void specialChar(char16_t unit);

    void flushBytes();
    void flushText();
    void appendDecoded(QString text);
    void appendAttachment(const TextAttachment &attachment);
    TextAttributes currentAttributes();
    void setDestination(Destination destination);
    bool consumeUnicodeSkip();

    void finishFontEntry();
    void finishColorEntry();
    void finishPicture();
    void finishGraphic();
    void finishAttachment();

    const QByteArray &m_data;
    const RtfReader::AttachmentResolver &m_resolver;
    qsizetype m_pos = 0;

    QList<GroupState> m_stack;
    int m_ignoredDepth = 0;  // groups opened beyond the depth limit
    AttributedString m_output;
    QByteArray m_pendingBytes;
    QString m_pendingText;
    // ICU converters are costly to open: each thread keeps its own.
    static CodepageDecoder &threadDecoder()
    {
        thread_local CodepageDecoder decoder;
        return decoder;
    }
    CodepageDecoder &m_decoder = threadDecoder();
    int m_documentCodepage = 1252;
    int m_defaultFont = 0;
    int m_skipCount = 0;

    QMap<int, FontEntry> m_fonts;
    int m_fontIndex = -1;
    int m_fontCharsetCodepage = 0;
    QByteArray m_fontNameBytes;

    QList<std::optional<QColor>> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    QList<QString> m_fieldInstructions;

    // Picture and attachment being read
    QByteArray m_binary;
    int m_nibble = -1;
    QString m_pictureFormat;
    int m_pictureGoalWidth = 0, m_pictureGoalHeight = 0, m_pictureScaleX = 100, m_pictureScaleY = 100;
    QString m_attachmentName;
    bool m_graphicNameDone = false;
    int m_graphicWidth = 0, m_graphicHeight = 0;
    int m_imageCounter = 0;
};

AttributedString Parser::run()
{
    const qsizetype size = m_data.size();
    while (m_pos < size) {
        const char c = m_data.at(m_pos);
        if (c == '{') {
            ++m_pos;
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            closeGroup();
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= size)
                break;
            const char next = m_data.at(m_pos);
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
                const qsizetype start = m_pos;
                while (m_pos < size && m_pos - start < 64) {
                    const char l = m_data.at(m_pos);
                    if (!((l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z')))
                        break;
                    ++m_pos;
                }
                const QByteArray word = m_data.mid(start, m_pos - start);
                // Overlong words are consumed entirely but never match.
                while (m_pos < size && std::isalpha(static_cast<unsigned char>(m_data.at(m_pos))))
                    ++m_pos;
                bool hasParameter = false;
                bool negative = false;
                qint64 value = 0;
                if (m_pos < size && m_data.at(m_pos) == '-' && m_pos + 1 < size
                    && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos + 1)))) {
                    negative = true;
                    ++m_pos;
                }
                int digits = 0;
                while (m_pos < size && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos)))) {
                    if (digits < 10)
                        value = value * 10 + (m_data.at(m_pos) - '0');
                    ++digits;
                    ++m_pos;
                    hasParameter = true;
                }
                if (m_pos < size && m_data.at(m_pos) == ' ')
                    ++m_pos;
                value = std::clamp<qint64>(negative ? -value : value, -2147483647LL, 2147483647LL);
                controlWord(word, hasParameter, int(value));
            } else if (next == '\'') {
                ++m_pos;
                int byte = 0;
                int got = 0;
                while (got < 2 && m_pos < size) {
                    const int digit = QByteArrayView("0123456789abcdef").indexOf(char(std::tolower(
                        static_cast<unsigned char>(m_data.at(m_pos)))));
                    if (digit < 0)
                        break;
                    byte = byte * 16 + digit;
                    ++got;
                    ++m_pos;
                }
                if (got > 0)
                    textByte(char(byte));
            } else {
                ++m_pos;
                controlSymbol(next);
            }
        } else {
            ++m_pos;
            if (c == '\r' || c == '\n' || c == '\0')
                continue;
            textByte(c);
        }
    }
    flushText();

    // Paragraph attributes hold for whole paragraphs: take those in force at
    // each paragraph's end, as RTF readers do.
    const QString &text = m_output.text();
    const QList<AttributeRun> &runs = m_output.runs();
    QList<qsizetype> paragraphEnds;
    QList<TextAttributes> paragraphAttributes;
    qsizetype runIndex = 0;
    qsizetype runStart = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 ? text.size() : end + 1;
        while (runStart + runs[runIndex].length <= end - 1) {
            runStart += runs[runIndex].length;
            ++runIndex;
        }
        paragraphEnds.append(end);
        paragraphAttributes.append(runs[runIndex].attributes.paragraphAttributes());
        start = end;
    }
    AttributedString result;
    qsizetype paragraph = 0;
    qsizetype position = 0;
    for (const AttributeRun &run : runs) {
        const qsizetype runEnd = position + run.length;
        while (position < runEnd) {
            const qsizetype pieceEnd = std::min(runEnd, paragraphEnds[paragraph]);
            TextAttributes attributes = run.attributes.characterAttributes();
            attributes.merge(paragraphAttributes[paragraph]);
            result.append(text.mid(position, pieceEnd - position), attributes);
            position = pieceEnd;
            if (position == paragraphEnds[paragraph])
                ++paragraph;
        }
    }
    return result;
}

void Parser::openGroup()
{
    flushBytes();
    m_skipCount = 0;
    if (m_stack.size() >= RtfReader::maxGroupDepth || m_ignoredDepth > 0) {
        ++m_ignoredDepth;
        return;
    }
    flushText();
    GroupState copy = state();
    copy.starPending = false;
    copy.swallowNextChar = false;
    copy.ownsPicture = false;
    copy.ownsGraphic = false;
    copy.ownsAttachment = false;
    m_stack.append(copy);
}

void Parser::closeGroup()
{
    flushBytes();
    m_skipCount = 0;
    if (m_ignoredDepth > 0) {
        --m_ignoredDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return;  // an unbalanced "}" is ignored
    flushText();
    const GroupState closing = m_stack.takeLast();
    if (closing.destination == Destination::FontTable && m_fontIndex >= 0)
        finishFontEntry();
    if (closing.ownsPicture)
        finishPicture();
    if (closing.ownsGraphic)
        finishGraphic();
    if (closing.ownsAttachment)
        finishAttachment();
}

void Parser::setDestination(Destination destination)
{
    flushBytes();
    flushText();
    state().destination = destination;
    state().starPending = false;
}

bool Parser::consumeUnicodeSkip()
{
    if (m_skipCount > 0) {
        --m_skipCount;
        return true;
    }
    return false;
}

void Parser::textByte(char byte)
{
    if (consumeUnicodeSkip())
        return;
    GroupState &s = state();
    switch (s.destination) {
    case Destination::Skip:
        return;
    case Destination::Picture:
    case Destination::Attachment: {
        const int digit = QByteArrayView("0123456789abcdef").indexOf(char(std::tolower(static_cast<unsigned char>(byte))));
        if (digit < 0)
            return;
        if (m_nibble < 0) {
            m_nibble = digit;
        } else {
            m_binary.append(char(m_nibble * 16 + digit));
            m_nibble = -1;
        }
        return;
    }
    case Destination::FontTable:
        if (byte == ';')
            finishFontEntry();
        else if (m_fontIndex >= 0 && m_fontNameBytes.size() < 256)
            m_fontNameBytes.append(byte);
        return;
    case Destination::ColorTable:
        if (byte == ';')
            finishColorEntry();
        return;
    default:
        m_pendingBytes.append(byte);
        return;
    }
}

void Parser::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_pendingBytes, QByteArray());
    appendDecoded(m_decoder.decode(bytes, state().codepage));
}

void Parser::appendDecoded(QString text)
{
    GroupState &s = state();
    switch (s.destination) {
    case Destination::Text:
        if (s.swallowNextChar && !text.isEmpty()) {
            text.remove(0, 1);
            s.swallowNextChar = false;
        }
        m_pendingText.append(text);
        return;
    case Destination::FieldInstruction:
        if (s.fieldIndex >= 0 && m_fieldInstructions[s.fieldIndex].size() < 4096)
            m_fieldInstructions[s.fieldIndex].append(text);
        return;
    case Destination::NeXTGraphic:
    case Destination::AttachmentName:
        if (!m_graphicNameDone && m_attachmentName.size() < 1024)
            m_attachmentName.append(text);
        return;
    default:
        return;
    }
}

void Parser::unicodeChar(char16_t unit)
{
    flushBytes();
    appendDecoded(QString(QChar(unit)));
    m_skipCount = state().unicodeSkip;
}

void Parser::specialChar(char16_t unit)
{
    flushBytes();
    appendDecoded(QString(QChar(unit)));
}

TextAttributes Parser::currentAttributes()
{
    const GroupState &s = state();
    TextAttributes attributes = s.characters;
    attributes.link = s.link;
    const ParagraphState &p = s.paragraph;
    attributes.alignment = p.alignment;
    if (p.leftIndent)
        attributes.headIndent = *p.leftIndent / 20.0;
    if (p.firstIndent)
        attributes.firstLineHeadIndent = (p.leftIndent.value_or(0) + *p.firstIndent) / 20.0;
    if (p.rightIndent)
        attributes.tailIndent = *p.rightIndent / 20.0;
    if (p.spaceBefore)
        attributes.paragraphSpacingBefore = *p.spaceBefore / 20.0;
    if (p.spaceAfter)
        attributes.paragraphSpacingAfter = *p.spaceAfter / 20.0;
    if (p.lineSpacing && p.lineSpacingMultiple && *p.lineSpacing > 0)
        attributes.lineHeightMultiple = *p.lineSpacing / 240.0;
    attributes.tabStops = p.tabs;
    return attributes;
}

void Parser::flushText()
{
    flushBytes();
    if (m_pendingText.isEmpty())
        return;
    m_output.append(m_pendingText, currentAttributes());
    m_pendingText.clear();
}

void Parser::appendAttachment(const TextAttachment &attachment)
{
    flushText();
    if (state().destination != Destination::Text)
        return;
    TextAttributes attributes = currentAttributes();
    attributes.attachment = attachment;
    m_output.append(QString(QChar(kAttachmentChar)), attributes);
}

void Parser::finishFontEntry()
{
    if (m_fontIndex >= 0) {
        const int codepage = m_fontCharsetCodepage != 0 ? m_fontCharsetCodepage : m_documentCodepage;
        QString name = m_decoder.decode(m_fontNameBytes.trimmed(), codepage).trimmed();
        if (!m_fonts.contains(m_fontIndex) || !name.isEmpty())
            m_fonts.insert(m_fontIndex, FontEntry{name, m_fontCharsetCodepage});
    }
    m_fontIndex = -1;
    m_fontCharsetCodepage = 0;
    m_fontNameBytes.clear();
}

void Parser::finishColorEntry()
{
    if (m_colors.size() < 65536) {
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.append(std::nullopt);
        else
            m_colors.append(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                   std::clamp(m_blue, 0, 255)));
    }
    m_red = m_green = m_blue = -1;
}

void Parser::finishPicture()
{
    const QByteArray data = std::exchange(m_binary, QByteArray());
    m_nibble = -1;
    QString extension;
    if (m_pictureFormat == QLatin1String("png"))
        extension = QStringLiteral("png");
    else if (m_pictureFormat == QLatin1String("jpeg"))
        extension = QStringLiteral("jpeg");
    if (extension.isEmpty() || data.isEmpty())
        return;  // metafiles and other formats are not kept
    TextAttachment attachment;
    const QString name = std::exchange(m_attachmentName, QString()).trimmed();
    attachment.fileName = name.isEmpty()
        ? QStringLiteral("Image %1.%2").arg(++m_imageCounter).arg(extension)
        : cleanAttachmentName(name);
    attachment.data = data;
    if (m_pictureGoalWidth > 0)
        attachment.width = m_pictureGoalWidth * (m_pictureScaleX / 100.0) / 20.0;
    if (m_pictureGoalHeight > 0)
        attachment.height = m_pictureGoalHeight * (m_pictureScaleY / 100.0) / 20.0;
    appendAttachment(attachment);
}

void Parser::finishGraphic()
{
    TextAttachment attachment;
    attachment.fileName = cleanAttachmentName(std::exchange(m_attachmentName, QString()).trimmed());
    m_graphicNameDone = false;
    if (m_resolver) {
        if (const std::optional<QByteArray> data = m_resolver(attachment.fileName))
            attachment.data = *data;
    }
    attachment.width = std::max(0, m_graphicWidth) / 20.0;
    attachment.height = std::max(0, m_graphicHeight) / 20.0;
    appendAttachment(attachment);
    // The writer follows the graphic with one placeholder character.
    state().swallowNextChar = true;
}

void Parser::finishAttachment()
{
    TextAttachment attachment;
    attachment.fileName = cleanAttachmentName(std::exchange(m_attachmentName, QString()).trimmed());
    attachment.data = std::exchange(m_binary, QByteArray());
    m_nibble = -1;
    attachment.width = std::max(0, m_graphicWidth) / 20.0;
    attachment.height = std::max(0, m_graphicHeight) / 20.0;
    appendAttachment(attachment);
}

void Parser::controlSymbol(char symbol)
{
    switch (symbol) {
    case '*':
        state().starPending = true;
        return;
    case '\\':
    case '{':
    case '}':
        textByte(symbol);
        return;
    case '~':
        if (!consumeUnicodeSkip())
            specialChar(0x00A0);
        return;
    case '_':
        if (!consumeUnicodeSkip())
            specialChar(0x2011);
        return;
    case '-':
        if (!consumeUnicodeSkip())
            specialChar(0x00AD);
        return;
    case '\n':
    case '\r':
        if (!consumeUnicodeSkip())
            specialChar(u'\n');
        return;
    case '\t':
        specialChar(u'\t');
        return;
    default:
        return;
    }
}

void Parser::controlWord(const QByteArray &word, bool hasParameter, int parameter)
{
    GroupState &s = state();

    // \bin carries raw bytes that must be stepped over in every destination.
    if (word == "bin") {
        flushBytes();
        const qsizetype count = std::clamp<qsizetype>(hasParameter ? parameter : 0, 0, m_data.size() - m_pos);
        if (s.destination == Destination::Picture || s.destination == Destination::Attachment)
            m_binary.append(m_data.mid(m_pos, count));
        m_pos += count;
        return;
    }

    const bool star = s.starPending;
    s.starPending = false;
    // Nothing inside an ignored destination becomes visible again.
    if (s.destination == Destination::Skip)
        return;

    // Destinations
    if (word == "fonttbl") { setDestination(Destination::FontTable); return; }
    if (word == "colortbl") { setDestination(Destination::ColorTable); m_colors.clear(); return; }
    if (word == "pict") {
        setDestination(Destination::Picture);
        s.ownsPicture = true;
        m_binary.clear();
        m_nibble = -1;
        m_pictureFormat.clear();
        m_pictureGoalWidth = m_pictureGoalHeight = 0;
        m_pictureScaleX = m_pictureScaleY = 100;
        m_attachmentName.clear();
        m_graphicNameDone = false;
        return;
    }
    if (word == "NeXTGraphic") {
        setDestination(Destination::NeXTGraphic);
        s.ownsGraphic = true;
        m_attachmentName.clear();
        m_graphicNameDone = false;
        m_graphicWidth = m_graphicHeight = 0;
        return;
    }
    if (word == "tqattachment") {
        setDestination(Destination::Attachment);
        s.ownsAttachment = true;
        m_binary.clear();
        m_nibble = -1;
        m_attachmentName.clear();
        m_graphicNameDone = false;
        m_graphicWidth = m_graphicHeight = 0;
        return;
    }
    if (word == "tqfilename") {
        if (s.destination == Destination::Picture || s.destination == Destination::Attachment) {
            flushBytes();
            m_attachmentName.clear();
            m_graphicNameDone = false;
            s.destination = Destination::AttachmentName;
        } else {
            setDestination(Destination::Skip);
        }
        return;
    }
    if (word == "tqwidth") { m_graphicWidth = parameter; return; }
    if (word == "tqheight") { m_graphicHeight = parameter; return; }
    if (word == "field") {
        flushText();
        if (m_fieldInstructions.size() < 100000) {
            s.fieldIndex = int(m_fieldInstructions.size());
            m_fieldInstructions.append(QString());
        }
        return;
    }
    if (word == "fldinst") { setDestination(Destination::FieldInstruction); return; }
    if (word == "fldrslt") {
        flushText();
        s.destination = Destination::Text;
        if (s.fieldIndex >= 0) {
            const QString target = hyperlinkTarget(m_fieldInstructions[s.fieldIndex]);
            if (!target.isEmpty())
                s.link = target;
        }
        return;
    }
    if (word == "shppict" || word == "listtext" || word == "pntext") {
        // Word's picture wrapper and list labels carry visible content.
        return;
    }
    static const QSet<QByteArray> skippedDestinations = {
        "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "annotation", "nonshppict", "object", "objdata", "themedata",
        "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable",
        "rsidtbl", "generator", "pgdsctbl", "revtbl", "filetbl", "comment", "author", "title", "subject",
        "keywords", "doccomm", "operator", "company", "manager", "category", "userprops", "xe", "tc", "txe",
        "private", "bkmkstart", "bkmkend", "pn", "shp", "shpinst", "shprslt", "atnid", "atnauthor",
        "atndate", "atnref", "mmathPr", "fchars", "lchars", "template", "hl", "expandedcolortbl",
    };
    if (skippedDestinations.contains(word)) {
        setDestination(Destination::Skip);
        return;
    }
    if (star) {
        // An optional destination that this reader does not know.
        setDestination(Destination::Skip);
        return;
    }

    switch (s.destination) {
    case Destination::Skip:
        return;
    case Destination::FontTable:
        if (word == "f") {
            if (m_fontIndex >= 0)
                finishFontEntry();
            m_fontIndex = std::max(0, parameter);
        } else if (word == "fcharset") {
            m_fontCharsetCodepage = codepageForCharset(parameter);
        } else if (word == "cpg") {
            m_fontCharsetCodepage = parameter;
        }
        return;
    case Destination::ColorTable:
        if (word == "red")
            m_red = parameter;
        else if (word == "green")
            m_green = parameter;
        else if (word == "blue")
            m_blue = parameter;
        return;
    case Destination::Picture:
        if (word == "pngblip")
            m_pictureFormat = QStringLiteral("png");
        else if (word == "jpegblip")
            m_pictureFormat = QStringLiteral("jpeg");
        else if (word == "picwgoal")
            m_pictureGoalWidth = parameter;
        else if (word == "pichgoal")
            m_pictureGoalHeight = parameter;
        else if (word == "picscalex")
            m_pictureScaleX = std::clamp(parameter, 1, 10000);
        else if (word == "picscaley")
            m_pictureScaleY = std::clamp(parameter, 1, 10000);
        return;
    case Destination::NeXTGraphic:
    case Destination::AttachmentName:
        if (word == "u" || word == "uc")
            break;  // a name with characters beyond ASCII
        flushBytes();
        m_graphicNameDone = true;
        if (word == "width")
            m_graphicWidth = parameter;
        else if (word == "height")
            m_graphicHeight = parameter;
        return;
    case Destination::FieldInstruction:
    case Destination::Attachment:
    case Destination::Text:
        break;
    }

    // Unicode and special characters
    if (word == "u") {
        if (consumeUnicodeSkip())
            return;
        if (parameter < -32768 || parameter > 65535)
            unicodeChar(0xFFFD);
        else
            unicodeChar(char16_t(parameter < 0 ? parameter + 65536 : parameter));
        return;
    }
    if (word == "uc") { s.unicodeSkip = std::clamp(parameter, 0, kMaxUnicodeSkip); return; }
    static const QHash<QByteArray, char16_t> specials = {
        {"par", u'\n'}, {"sect", u'\n'}, {"page", u'\n'}, {"row", u'\n'}, {"line", 0x2028},
        {"tab", u'\t'}, {"cell", u'\t'}, {"nestcell", u'\t'}, {"emdash", 0x2014}, {"endash", 0x2013},
        {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005}, {"bullet", 0x2022},
        {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"zwj", 0x200D}, {"zwnj", 0x200C}, {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
    };
    if (const auto special = specials.constFind(word); special != specials.cend()) {
        if (consumeUnicodeSkip())
            return;
        specialChar(special.value());
        return;
    }

    if (s.destination != Destination::Text)
        return;

    // From here on the formatting state changes: text so far keeps the old one.
    flushText();
    const bool on = !hasParameter || parameter != 0;
    TextAttributes &c = s.characters;
    ParagraphState &p = s.paragraph;

    if (word == "ansicpg") { if (parameter > 0) m_documentCodepage = s.codepage = parameter; return; }
    if (word == "ansi") { return; }
    if (word == "mac") { m_documentCodepage = s.codepage = 10000; return; }
    if (word == "pc") { m_documentCodepage = s.codepage = 437; return; }
    if (word == "pca") { m_documentCodepage = s.codepage = 850; return; }
    if (word == "deff") { m_defaultFont = parameter; return; }
    if (word == "plain") {
        c = TextAttributes{};
        s.codepage = m_documentCodepage;
        if (const auto font = m_fonts.constFind(m_defaultFont); font != m_fonts.cend() && font->codepage != 0)
            s.codepage = font->codepage;
        return;
    }
    if (word == "f") {
        const auto font = m_fonts.constFind(parameter);
        if (font != m_fonts.cend()) {
            if (!font->name.isEmpty())
                c.fontFamily = font->name;
            s.codepage = font->codepage != 0 ? font->codepage : m_documentCodepage;
        }
        return;
    }
    if (word == "fs") { if (parameter > 0) c.fontSize = std::min(parameter, 4000) / 2.0; return; }
    if (word == "b") { c.bold = on; return; }
    if (word == "i") { c.italic = on; return; }
    if (word == "strike" || word == "striked") { c.strikethrough = on; return; }
    if (word == "ulnone") { c.underline = false; return; }
    if (word.startsWith("ul") && word != "ulc") { c.underline = on; return; }
    if (word == "cf" || word == "cb" || word == "chcbpat" || word == "highlight") {
        std::optional<QColor> color;
        if (parameter >= 0 && parameter < m_colors.size())
            color = m_colors.at(parameter);
        if (word == "cf")
            c.foregroundColor = color;
        else
            c.backgroundColor = color;
        return;
    }
    if (word == "super") { c.superscript = 1; return; }
    if (word == "sub") { c.superscript = -1; return; }
    if (word == "nosupersub") { c.superscript = 0; return; }
    if (word == "up") { c.baselineOffset = (hasParameter ? parameter : 6) / 2.0; return; }
    if (word == "dn") { c.baselineOffset = -(hasParameter ? parameter : 6) / 2.0; return; }

    if (word == "pard") { p = ParagraphState{}; return; }
    if (word == "ql") { p.alignment = TextAlignment::Left; return; }
    if (word == "qr") { p.alignment = TextAlignment::Right; return; }
    if (word == "qc") { p.alignment = TextAlignment::Center; return; }
    if (word == "qj" || word == "qd") { p.alignment = TextAlignment::Justified; return; }
    if (word == "qnatural") { p.alignment = TextAlignment::Natural; return; }
    if (word == "li" || word == "lin") { p.leftIndent = parameter; return; }
    if (word == "ri" || word == "rin") { p.rightIndent = parameter; return; }
    if (word == "fi") { p.firstIndent = parameter; return; }
    if (word == "sb") { p.spaceBefore = parameter; return; }
    if (word == "sa") { p.spaceAfter = parameter; return; }
    if (word == "sl") { p.lineSpacing = parameter; return; }
    if (word == "slmult") { p.lineSpacingMultiple = on; return; }
    if (word == "tqr") { p.pendingTabAlignment = TextAlignment::Right; return; }
    if (word == "tqc") { p.pendingTabAlignment = TextAlignment::Center; return; }
    if (word == "tx") {
        if (!p.tabs)
            p.tabs = QList<TabStop>{};
        if (p.tabs->size() < kMaxTabStops)
            p.tabs->append(TabStop{parameter / 20.0, p.pendingTabAlignment});
        p.pendingTabAlignment = TextAlignment::Left;
        return;
    }
}

} // namespace

std::optional<AttributedString> RtfReader::read(const QByteArray &rtf, QString *errorText,
                                                const AttachmentResolver &resolver)
{
    if (rtf.size() > maxInputSize) {
        if (errorText)
            *errorText = QCoreApplication::translate("tq::RtfReader", "The rich-text file is too large.");
        return std::nullopt;
    }
    if (!looksLikeRtf(rtf)) {
        if (errorText)
            *errorText = QCoreApplication::translate("tq::RtfReader", "The file is not in the RTF format.");
        return std::nullopt;
    }
    Parser parser(rtf, resolver);
    return parser.run();
}

bool RtfReader::looksLikeRtf(const QByteArray &data)
{
    QByteArrayView view(data);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    while (!view.isEmpty() && (view.front() == ' ' || view.front() == '\r' || view.front() == '\n' || view.front() == '\t'))
        view = view.sliced(1);
    return view.startsWith("{\\rtf");
}

} // namespace tq
