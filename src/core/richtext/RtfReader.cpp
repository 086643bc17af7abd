/*
 * Parses RTF bytes into an AttributedString in one forward pass. Parser::run scans the input,
 * keeps a stack of GroupState copies for braces, dispatches control words through a hashed keyword
 * table and hands plain bytes to textBytes. Bytes wait in m_pendingBytes until a boundary decodes
 * them in the group's code page. The decoded text then waits in m_pendingText until flushText cuts
 * it by script class, and appendOutput gathers the pieces per paragraph so finishParagraph can
 * apply the paragraph attributes in force at its end. Fonts, colours, lists, fields, pictures and
 * drawing objects are gathered into Parser members while their destinations are open, and become
 * attributes or attachments when their groups close.
 */
#include "richtext/RtfReader.h"

#include "richtext/AttachmentName.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace tq {

namespace {

constexpr char16_t kAttachmentChar = 0xFFFC;
constexpr char16_t kBullet = 0x2022;
constexpr int kMaxTabStops = 256;
constexpr int kMaxUnicodeSkip = 16;
// Longer words are still consumed but are never looked up, so they stay Kw::Unknown.
constexpr int kMaxKeywordLength = 32;
constexpr std::size_t kMaxLists = 4096;
constexpr int kMaxListLevels = 9;

// Where the text and words of the current group go. Each GroupState carries one, and nested groups
// inherit it until a destination word changes it.
enum class Destination : quint8 {
    Text,        // visible text
    Skip,        // ignored, with everything inside
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    NeXTGraphic,
    Attachment,  // our own flat-form attachment
    AttachmentName,
    Shape,              // a drawing object: only its picture property is read
    ShapePropertyName,  // the name of one shape property
    ShapePicture,       // the value of the shape's picture property
    ListTable,          // the lists and their levels
    ListLevelText,      // the text of one list level
    ListOverrideTable,  // the list numbers (\ls) paragraphs use
};

// The control words this reader acts on.
enum class Kw : quint8 {
    Unknown,
    // Stands for every known destination whose content is dropped whole.
    SkippedDestination,
    // Destinations and groups
    Bin, FontTable, ColorTable, Pict, NeXTGraphic, TqAttachment, TqFileName, TqWidth, TqHeight, Field, FldInst,
    FldRslt, ShpPict, ListText, PnText, Shp, ShpInst, ShpLeft, ShpTop, ShpRight, ShpBottom, Sp, Sn, Sv, Chftn,
    FtnStart, ListTable, List, ListLevel, LevelText, ListId, ListOverrideTable, ListOverride,
    // Font table, colour table, pictures
    FCharset, Cpg, Red, Green, Blue, PngBlip, JpegBlip, PicWGoal, PicHGoal, PicScaleX, PicScaleY, Width, Height,
    // Characters
    U, Uc, Par, Sect, Page, Row, Line, Tab, Cell, NestCell, EmDash, EnDash, EmSpace, EnSpace, QmSpace, Bullet,
    LQuote, RQuote, LDblQuote, RDblQuote, Zwj, Zwnj, LtrMark, RtlMark,
    // Document
    AnsiCpg, Ansi, Mac, Pc, Pca, Deff,
    // Character formatting
    Plain, F, Fs, B, I, Af, Afs, Ab, Ai, Strike, UlNone, Ul, Cf, Cb, Super, Sub, NoSuperSub, Up, Dn,
    RtlCh, LtrCh, LoCh, HiCh, DbCh, Fcs,
    TqNoSize,
    // Paragraph formatting
    Pard, Ql, Qr, Qc, Qj, QNatural, TqNoAlign, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tqr, Tqc, Tx, RtlPar, LtrPar,
    Ls, Ilvl,
};

struct KeywordEntry
{
    std::string_view word;
    Kw keyword;
};

// Several words share one Kw: "striked" with "strike", "chcbpat" and "highlight" with "cb", "qd"
// with "qj", "lin" with "li" and "rin" with "ri". Lookup is an exact, case-sensitive match, so
// words such as "NeXTGraphic" and "mmathPr" must keep their capitals.
constexpr KeywordEntry kKeywords[] = {
    {"bin", Kw::Bin}, {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"pict", Kw::Pict},
    {"NeXTGraphic", Kw::NeXTGraphic}, {"tqattachment", Kw::TqAttachment}, {"tqfilename", Kw::TqFileName},
    {"tqwidth", Kw::TqWidth}, {"tqheight", Kw::TqHeight}, {"field", Kw::Field}, {"fldinst", Kw::FldInst},
    {"fldrslt", Kw::FldRslt}, {"shppict", Kw::ShpPict}, {"listtext", Kw::ListText}, {"pntext", Kw::PnText},
    {"shp", Kw::Shp}, {"shpinst", Kw::ShpInst}, {"shpleft", Kw::ShpLeft}, {"shptop", Kw::ShpTop},
    {"shpright", Kw::ShpRight}, {"shpbottom", Kw::ShpBottom}, {"sp", Kw::Sp}, {"sn", Kw::Sn}, {"sv", Kw::Sv},
    {"chftn", Kw::Chftn}, {"ftnstart", Kw::FtnStart},
    {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg}, {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
    {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"picwgoal", Kw::PicWGoal}, {"pichgoal", Kw::PicHGoal},
    {"picscalex", Kw::PicScaleX}, {"picscaley", Kw::PicScaleY}, {"width", Kw::Width}, {"height", Kw::Height},
    {"u", Kw::U}, {"uc", Kw::Uc}, {"par", Kw::Par}, {"sect", Kw::Sect}, {"page", Kw::Page}, {"row", Kw::Row},
    {"line", Kw::Line}, {"tab", Kw::Tab}, {"cell", Kw::Cell}, {"nestcell", Kw::NestCell}, {"emdash", Kw::EmDash},
    {"endash", Kw::EnDash}, {"emspace", Kw::EmSpace}, {"enspace", Kw::EnSpace}, {"qmspace", Kw::QmSpace},
    {"bullet", Kw::Bullet}, {"lquote", Kw::LQuote}, {"rquote", Kw::RQuote}, {"ldblquote", Kw::LDblQuote},
    {"rdblquote", Kw::RDblQuote}, {"zwj", Kw::Zwj}, {"zwnj", Kw::Zwnj}, {"ltrmark", Kw::LtrMark},
    {"rtlmark", Kw::RtlMark},
    {"ansicpg", Kw::AnsiCpg}, {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
    {"deff", Kw::Deff},
    {"plain", Kw::Plain}, {"f", Kw::F}, {"fs", Kw::Fs}, {"b", Kw::B}, {"i", Kw::I}, {"af", Kw::Af},
    {"afs", Kw::Afs}, {"ab", Kw::Ab}, {"ai", Kw::Ai}, {"strike", Kw::Strike}, {"striked", Kw::Strike},
    {"ul", Kw::Ul}, {"ulnone", Kw::UlNone}, {"cf", Kw::Cf}, {"cb", Kw::Cb}, {"chcbpat", Kw::Cb}, {"highlight", Kw::Cb},
    {"super", Kw::Super}, {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub}, {"up", Kw::Up}, {"dn", Kw::Dn},
    {"rtlch", Kw::RtlCh}, {"ltrch", Kw::LtrCh}, {"loch", Kw::LoCh}, {"hich", Kw::HiCh}, {"dbch", Kw::DbCh},
    {"fcs", Kw::Fcs}, {"tqnosize", Kw::TqNoSize}, {"tqnoalign", Kw::TqNoAlign},
    {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qr", Kw::Qr}, {"qc", Kw::Qc}, {"qj", Kw::Qj}, {"qd", Kw::Qj},
    {"qnatural", Kw::QNatural}, {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri}, {"fi", Kw::Fi},
    {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"sl", Kw::Sl}, {"slmult", Kw::SlMult}, {"tqr", Kw::Tqr}, {"tqc", Kw::Tqc},
    {"tx", Kw::Tx}, {"rtlpar", Kw::RtlPar}, {"ltrpar", Kw::LtrPar},
    // Destinations whose content is never shown
    {"info", Kw::SkippedDestination}, {"stylesheet", Kw::SkippedDestination}, {"header", Kw::SkippedDestination},
    {"headerl", Kw::SkippedDestination}, {"headerr", Kw::SkippedDestination}, {"headerf", Kw::SkippedDestination},
    {"footer", Kw::SkippedDestination}, {"footerl", Kw::SkippedDestination}, {"footerr", Kw::SkippedDestination},
    {"footerf", Kw::SkippedDestination}, {"footnote", Kw::SkippedDestination},
    {"annotation", Kw::SkippedDestination}, {"nonshppict", Kw::SkippedDestination},
    {"object", Kw::SkippedDestination}, {"objdata", Kw::SkippedDestination}, {"themedata", Kw::SkippedDestination},
    {"colorschememapping", Kw::SkippedDestination}, {"latentstyles", Kw::SkippedDestination},
    {"datastore", Kw::SkippedDestination}, {"xmlnstbl", Kw::SkippedDestination},
    {"listtable", Kw::ListTable}, {"listoverridetable", Kw::ListOverrideTable}, {"list", Kw::List},
    {"listlevel", Kw::ListLevel}, {"leveltext", Kw::LevelText}, {"listid", Kw::ListId},
    {"listoverride", Kw::ListOverride}, {"ls", Kw::Ls}, {"ilvl", Kw::Ilvl},
    {"rsidtbl", Kw::SkippedDestination}, {"generator", Kw::SkippedDestination}, {"pgdsctbl", Kw::SkippedDestination},
    {"revtbl", Kw::SkippedDestination}, {"filetbl", Kw::SkippedDestination}, {"comment", Kw::SkippedDestination},
    {"author", Kw::SkippedDestination}, {"title", Kw::SkippedDestination}, {"subject", Kw::SkippedDestination},
    {"keywords", Kw::SkippedDestination}, {"doccomm", Kw::SkippedDestination}, {"operator", Kw::SkippedDestination},
    {"company", Kw::SkippedDestination}, {"manager", Kw::SkippedDestination}, {"category", Kw::SkippedDestination},
    {"userprops", Kw::SkippedDestination}, {"xe", Kw::SkippedDestination}, {"tc", Kw::SkippedDestination},
    {"txe", Kw::SkippedDestination}, {"private", Kw::SkippedDestination}, {"bkmkstart", Kw::SkippedDestination},
    {"bkmkend", Kw::SkippedDestination}, {"pn", Kw::SkippedDestination}, {"shprslt", Kw::SkippedDestination},
    {"shpgrp", Kw::SkippedDestination}, {"shptxt", Kw::SkippedDestination}, {"atnid", Kw::SkippedDestination},
    {"atnauthor", Kw::SkippedDestination}, {"atndate", Kw::SkippedDestination}, {"atnref", Kw::SkippedDestination},
    {"mmathPr", Kw::SkippedDestination}, {"fchars", Kw::SkippedDestination}, {"lchars", Kw::SkippedDestination},
    {"template", Kw::SkippedDestination}, {"hl", Kw::SkippedDestination},
    {"expandedcolortbl", Kw::SkippedDestination},
};

// Control words looked up without allocating: open addressing over a table
// built once.
class KeywordTable
{
public:
    // Linear probing: each entry goes into the first empty slot at or after its hash. A slot
    // counts as empty when its word is empty, so no keyword may be empty.
    KeywordTable()
    {
        for (const KeywordEntry &entry : kKeywords) {
            quint32 i = hash(entry.word) & kMask;
            while (!m_slots[i].word.empty())
                i = (i + 1) & kMask;
            m_slots[i] = entry;
        }
    }

    Kw find(std::string_view word) const
    {
        // The walk stops at the first empty slot. The static_assert keeps the table under half
        // full, so such a slot always exists and a miss always ends the loop.
        for (quint32 i = hash(word) & kMask;; i = (i + 1) & kMask) {
            const KeywordEntry &slot = m_slots[i];
            if (slot.word.empty())
                return Kw::Unknown;
            if (slot.word == word)
                return slot.keyword;
        }
    }

private:
    static constexpr quint32 kSize = 1024;
    static constexpr quint32 kMask = kSize - 1;
    static_assert(std::size(kKeywords) < kSize / 2);

    // Xors each byte into the hash and then multiplies; callers mask the result down to the 1024
    // slots.
    static quint32 hash(std::string_view word)
    {
        quint32 h = 2166136261u;
        for (const char c : word) {
            h ^= quint8(c);
            h *= 16777619u;
        }
        return h;
    }

    std::array<KeywordEntry, kSize> m_slots{};
};

// A function-local static, so the table is built once, on the first lookup.
const KeywordTable &keywords()
{
    static const KeywordTable table;
    return table;
}

// Value of a hexadecimal digit, -1 for anything else.
constexpr std::array<qint8, 256> kHexValues = [] {
    // Built at compile time and indexed by the byte as unsigned char: '7' gives 7, 'c' and 'C'
    // give 12, and 'g' gives -1.
    std::array<qint8, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[c] = c >= '0' && c <= '9' ? qint8(c - '0')
            : c >= 'a' && c <= 'f'       ? qint8(c - 'a' + 10)
            : c >= 'A' && c <= 'F'       ? qint8(c - 'A' + 10)
                                         : qint8(-1);
    }
    return values;
}();

inline bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Which set of character properties styles a character: text in Latin and
// other alphabetic scripts, in complex (right-to-left and Indic) scripts, or
// in East Asian scripts. Neutral characters (spaces, digits, punctuation)
// take the set of the character before them.
enum class ScriptClass : quint8 { Latin, Complex, EastAsian, Neutral };

// Classifies one UTF-16 code unit, not a code point, so a supplementary character takes its class
// from its first half. For example, 'a' is Latin, '3' is neutral, U+00E9 is Latin, U+05D0 is
// complex and U+4E00 is East Asian.
ScriptClass scriptClass(char16_t c)
{
    if (c < 0x80)
        return isLetter(char(c)) ? ScriptClass::Latin : ScriptClass::Neutral;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return ScriptClass::Neutral;
    if (c < 0x0590)
        return ScriptClass::Latin;
    if (c < 0x0EFF)  // Hebrew, Arabic, Syriac, Thaana, N'Ko, Indic scripts, Sinhala, Thai, Lao
        return ScriptClass::Complex;
    if ((c >= 0x1000 && c < 0x10A0) || (c >= 0x1780 && c < 0x1800))  // Myanmar, Khmer
        return ScriptClass::Complex;
    if (c >= 0x1100 && c < 0x1200)  // Hangul Jamo
        return ScriptClass::EastAsian;
    if (c >= 0x2000 && c < 0x2E80)  // punctuation, symbols, arrows, shapes
        return ScriptClass::Neutral;
    if (c >= 0x2E80 && c < 0xA4D0)  // CJK radicals and punctuation, kana, Bopomofo, ideographs, Yi
        return ScriptClass::EastAsian;
    if ((c >= 0xA960 && c < 0xA980) || (c >= 0xAC00 && c < 0xD800))  // Hangul
        return ScriptClass::EastAsian;
    // Must stay ahead of the wider surrogate test below, or these first halves would be classed as
    // neutral.
    if (c >= 0xD840 && c < 0xD8C0)  // supplementary ideographs
        return ScriptClass::EastAsian;
    if (c >= 0xD800 && c < 0xE000)  // other supplementary characters, second halves
        return ScriptClass::Neutral;
    if (c >= 0xF900 && c < 0xFB00)  // compatibility ideographs
        return ScriptClass::EastAsian;
    if ((c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE70 && c < 0xFF00))  // presentation forms
        return ScriptClass::Complex;
    if ((c >= 0xFE30 && c < 0xFE50) || (c >= 0xFF00 && c < 0xFFF0))  // CJK forms, full and half width
        return ScriptClass::EastAsian;
    if (c >= 0xFFF0)
        return ScriptClass::Neutral;
    // Ranges matched by nothing above, such as U+1E00 or U+A500, count as Latin.
    return ScriptClass::Latin;
}

// What the last of \ltrch, \rtlch, \loch, \hich, \dbch and \fcs says of the
// text that follows, and so which character properties the formatting words
// after it set.
enum class RunKind : quint8 {
    Unspecified,  // none of them since \plain
    Latin,        // \ltrch, \loch, \hich, \fcs0
    Complex,      // \rtlch, \fcs1: the whole run counts as complex script
    EastAsian,    // \dbch
};

// Font, size, weight and slant of one class of script, as set by \af, \afs,
// \ab, \ai (or their plain forms after \rtlch or \dbch). Unset values fall
// back to the plain character properties.
struct ScriptStyle
{
    int font = -1;        // font table number
    int halfPoints = 0;   // 0: unset
    qint8 bold = -1;      // -1: unset
    qint8 italic = -1;

    // When both script styles are empty, flushText hands the pending text over whole, without
    // splitting it by script.
    bool isEmpty() const { return font < 0 && halfPoints == 0 && bold < 0 && italic < 0; }
};

// Paragraph words as they were read, each unset until a word sets it; \pard returns every field to
// these defaults. Lengths stay in twips until currentAttributes turns them into points.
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
    std::optional<WritingDirection> direction;
    // \tqr or \tqc applies only to the next \tx, which then sets this back to left.
    TextAlignment pendingTabAlignment = TextAlignment::Left;
    int listNumber = 0;  // \ls: the paragraph's list override, 0 for none
    int listLevel = 0;   // \ilvl
};

// Everything a group inherits. openGroup copies the enclosing state and closeGroup pops it, so
// formatting set inside a group ends with that group.
struct GroupState
{
    Destination destination = Destination::Text;
    RunKind runKind = RunKind::Unspecified;
    TextAttributes characters;  // character fields only; fonts and weights of Latin text
    ScriptStyle complex;
    ScriptStyle eastAsian;
    ParagraphState paragraph;
    std::optional<QString> link;
    int unicodeSkip = 1;
    int codepage = 1252;        // of the bytes that follow
    int latinCodepage = 1252;   // of the font for text that is neither complex nor East Asian
    // Index into m_fieldInstructions of the field this group belongs to, -1 outside any field.
    int fieldIndex = -1;
    bool starPending = false;    // "{\*" seen, destination word not yet
    // Set in the enclosing group when a NeXTGraphic ends; the first decoded character after that
    // is dropped.
    bool swallowNextChar = false;
    bool inListText = false;     // a list item's label
    bool ownsPicture = false;    // the group that opened a \pict
    bool ownsGraphic = false;    // the group that opened a \NeXTGraphic
    bool ownsAttachment = false; // the group that opened our attachment
    bool ownsShape = false;      // the group that opened a \shp
};

struct FontEntry
{
    QString name;
    int codepage = 0;  // 0: the document's
};

// Returns 0 for any charset not listed, which leaves the document's code page in charge of that
// font.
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

// Only these code pages get an ICU converter. Any other gives nullptr, and CodepageDecoder then
// uses 1252 instead.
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

// ORs all the bytes together: the result is below 0x80 only when no byte has its top bit set. An
// empty range counts as ASCII.
bool isAscii(const char *bytes, qsizetype size)
{
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return any < 0x80;
}

// Characters that bytes of a code page stand for, through ICU's converters.
class CodepageDecoder
{
public:
    CodepageDecoder() = default;
    // Not copyable, because it owns the converters that its destructor closes.
    CodepageDecoder(const CodepageDecoder &) = delete;
    CodepageDecoder &operator=(const CodepageDecoder &) = delete;
    ~CodepageDecoder()
    {
        // Code pages whose converter could not be opened are cached as nullptr, hence the check.
        for (UConverter *converter : std::as_const(m_converters))
            if (converter)
                ucnv_close(converter);
    }

    QString decode(const QByteArray &bytes, int codepage)
    {
        if (bytes.isEmpty())
            return {};
        // Every supported code page keeps ASCII as it is.
        if (codepage < 0 || isAscii(bytes.constData(), bytes.size()))
            return QString::fromLatin1(bytes);
        UConverter *converter = converterFor(codepage);
        if (!converter)
            converter = converterFor(1252);
        if (!converter)
            return QString::fromLatin1(bytes);
        // Clears any state left by the previous call, so a multibyte sequence cut short there does
        // not leak into these bytes.
        ucnv_reset(converter);
        // Holds two UTF-16 units per byte plus two. When more is needed, ucnv_toUChars reports an
        // overflow failure, and the bytes are then taken as Latin-1.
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
    // A code page is looked up in the cache first. On its first request it is opened and cached,
    // and an unknown or failing code page is cached as null so it is not tried again.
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

// The target of a HYPERLINK field instruction, empty for other fields. Each
// step of the reading moves past what it read, so a long instruction full
// of switches is read once through.
QString hyperlinkTarget(QStringView instruction)
{
    const QStringView trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    // Drops the nine letters of the word, then the spaces after it.
    QStringView rest = trimmed.sliced(9).trimmed();
    // The quoted text at the start of `rest`, which then moves past it.
    auto takeQuoted = [&rest] {
        const qsizetype end = rest.indexOf(u'"', 1);
        // An unclosed quote takes the rest of the text as the quoted part and leaves nothing after
        // it.
        const QStringView quoted = end > 0 ? rest.sliced(1, end - 1) : rest.sliced(1);
        rest = end > 0 ? rest.sliced(end + 1).trimmed() : QStringView();
        return quoted;
    };
    // Switches such as \l "anchor" may come first.
    QString target;
    while (!rest.isEmpty()) {
        if (rest.startsWith(u'"')) {
            const QStringView quoted = takeQuoted();
            // HYPERLINK "page.html" \o "tip" returns page.html at the first quote, and the
            // switches after it are never read. HYPERLINK \l "top" alone ends the loop with
            // "#top".
            return target.isEmpty() ? quoted.toString() : target + u'#' + quoted.toString();
        }
        if (rest.startsWith(u'\\')) {
            const bool anchor = rest.startsWith(QLatin1String("\\l"));
            const qsizetype space = rest.indexOf(u' ');
            rest = space < 0 ? QStringView() : rest.sliced(space + 1).trimmed();
            if (anchor && rest.startsWith(u'"')) {
                target += u'#';
                target += takeQuoted();
            }
            continue;
        }
        // An unquoted target ends at the first space.
        const qsizetype space = rest.indexOf(u' ');
        return (space < 0 ? rest : rest.left(space)).toString();
    }
    return target;
}

// The list table: each list's level texts, and which list each list number
// (\ls) of the paragraphs stands for. Lists and list numbers are only ever
// added, and changed while they are the last: every one but the last is
// kept by key, the first with each key, so that a paragraph's bullet is
// found without a walk through the table.
class ListTable
{
public:
    void addList()
    {
        // Past kMaxLists no new list is added, so the list words that follow change the last list
        // that was kept.
        if (m_lists.size() >= kMaxLists)
            return;
        // Before a new list becomes the last one, the current last one is indexed. For each level
        // it has, its position is recorded under its id, unless an earlier list with that id
        // already holds that level.
        if (!m_lists.empty()) {
            const ListDefinition &last = m_lists.back();
            FirstLists &first = m_firstLists[last.id];
            for (qsizetype level = 0; level < last.levelTexts.size(); ++level) {
                if (first.index[level] < 0)
                    first.index[level] = int(m_lists.size() - 1);
            }
        }
        m_lists.push_back({});
    }
    void addLevel()
    {
        // At most kMaxListLevels levels are kept per list.
        if (!m_lists.empty() && m_lists.back().levelTexts.size() < kMaxListLevels)
            m_lists.back().levelTexts.append(QString());
    }
    void appendLevelText(QStringView text)
    {
        // Appends stop once a level text holds 64 characters, and one append adds at most 64, so a
        // level text can reach 127.
        if (!m_lists.empty() && !m_lists.back().levelTexts.isEmpty() && m_lists.back().levelTexts.back().size() < 64)
            m_lists.back().levelTexts.back().append(text.left(64));
    }
    void setListId(int id)
    {
        if (!m_lists.empty())
            m_lists.back().id = id;
    }
    void addOverride()
    {
        if (m_overrides.size() >= kMaxLists)
            return;
        // The current last override is indexed under its number, unless an earlier override
        // already has that number.
        if (!m_overrides.empty() && !m_firstOverrides.contains(m_overrides.back().number))
            m_firstOverrides.insert(m_overrides.back().number, int(m_overrides.size() - 1));
        m_overrides.push_back({});
    }
    void setOverrideListId(int id)
    {
        if (!m_overrides.empty())
            m_overrides.back().id = id;
    }
    void setOverrideNumber(int number)
    {
        if (!m_overrides.empty())
            m_overrides.back().number = number;
    }

    // The bullet that level `level` of list number `number` names, empty
    // when it names none of its own.
    QString bullet(int number, int level) const
    {
        // A level text is its length as a character, then the text, then
        // ";"; numbers stand in it as characters below 0x20. Only a bullet
        // of its own is taken: one character beyond Latin-1, outside the
        // private use area that symbol fonts draw from.
        if (number == 0 || level < 0 || level >= kMaxListLevels)
            return {};
        const ListOverride *override = firstOverride(number);
        const ListDefinition *list = override ? firstList(override->id, level) : nullptr;
        if (!list)
            return {};
        const QString &text = list->levelTexts.at(level);
        // A text whose first character is U+0001 and whose second is U+25AA gives "▪". One whose
        // second character is U+E000 or any Latin-1 character gives nothing.
        if (text.size() < 2 || text.at(0).unicode() != 1)
            return {};
        const char16_t u = text.at(1).unicode();
        if (u < 0x100 || (u >= 0xE000 && u < 0xF900) || QChar::isSurrogate(u))
            return {};
        return QString(QChar(u));
    }

private:
    struct ListDefinition
    {
        int id = 0;
        QStringList levelTexts;
    };
    struct ListOverride
    {
        int id = 0;
        int number = 0;
    };
    // For each level, the first list of an id that has the level.
    struct FirstLists
    {
        // Every level starts at -1, meaning no list has it yet.
        std::array<int, kMaxListLevels> index = [] {
            std::array<int, kMaxListLevels> none;
            none.fill(-1);
            return none;
        }();
    };

    // Indexed overrides are looked up first, then the last one, which is not indexed yet.
    // firstList below follows the same order for lists.
    const ListOverride *firstOverride(int number) const
    {
        const auto found = m_firstOverrides.constFind(number);
        if (found != m_firstOverrides.cend())
            return &m_overrides[*found];
        if (!m_overrides.empty() && m_overrides.back().number == number)
            return &m_overrides.back();
        return nullptr;
    }
    const ListDefinition *firstList(int id, int level) const
    {
        const auto found = m_firstLists.constFind(id);
        if (found != m_firstLists.cend() && found->index[level] >= 0)
            return &m_lists[found->index[level]];
        if (!m_lists.empty() && m_lists.back().id == id && level < m_lists.back().levelTexts.size())
            return &m_lists.back();
        return nullptr;
    }

    std::vector<ListDefinition> m_lists;
    std::vector<ListOverride> m_overrides;
    QHash<int, FirstLists> m_firstLists;  // of every list but the last
    QHash<int, int> m_firstOverrides;     // list number -> first override but the last
};

// Holds all reading state for one document. run() moves its output out, so one Parser reads its
// input once.
class Parser
{
public:
    Parser(const QByteArray &data, const RtfReader::AttachmentResolver &resolver)
        : m_data(data), m_resolver(resolver)
    {
        // The bottom entry is the document's own state. closeGroup never pops it, so state()
        // always has a group to return.
        m_stack.reserve(64);
        m_stack.emplace_back();
    }

    AttributedString run();

private:
    GroupState &state() { return m_stack.back(); }

    struct ControlWord
    {
        std::string_view word;  // one letter past the longest known word at most
        bool hasParameter = false;
        int parameter = 0;
    };
    // Reads the control word at the current position, past its backslash,
    // with its parameter and the space that ends it. Inlined: it runs for
    // every word of a document.
    Q_ALWAYS_INLINE ControlWord readControlWord();
    // Passes over the rest of a skipped destination, up to the brace that
    // closes it (or the end). Nothing in there shows, so its groups, words
    // and text need no reading; only \bin data, which may hold braces, is
    // stepped over.
    void skipToGroupEnd();

    void openGroup();
    void closeGroup();
    void controlWord(std::string_view word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void textBytes(const char *bytes, qsizetype size);
    void textChar(char16_t unit);

    void flushBytes();
    void flushText();
    void appendOutput(const QString &text, const SharedTextAttributes &attributes);
    SharedTextAttributes shared(const TextAttributes &attributes);
    void finishParagraph();
    void appendDecoded(QStringView text);
    void appendAttachment(const TextAttachment &attachment);
    TextAttributes currentAttributes();
    TextAttributes styledFor(const TextAttributes &latin, const ScriptStyle &style) const;
    void setDestination(Destination destination);
    bool consumeUnicodeSkip();
    void setRunKind(RunKind kind);
    void updateCodepage();
    int fontCodepage(int font) const;

    void finishFontEntry();
    void finishColorEntry();
    void finishPicture();
    void finishGraphic();
    void finishAttachment();
    void finishShape();

    // Held by reference, so the input and the resolver must outlive the Parser, as they do inside
    // RtfReader::read.
    const QByteArray &m_data;
    const RtfReader::AttachmentResolver &m_resolver;
    qsizetype m_pos = 0;

    std::vector<GroupState> m_stack;
    int m_ignoredDepth = 0;  // groups opened beyond the depth limit
    AttributedString m_output;
    // The attributes given out last: a document uses a few styles over and
    // over, and pieces and runs that have one of them share it, instead of
    // taking memory for a copy each (a run per character would take far
    // more memory than its text).
    std::array<SharedTextAttributes, 8> m_recentAttributes;
    // The slot of m_recentAttributes to overwrite next, round robin.
    std::size_t m_nextRecent = 0;
    // The paragraph being read, in pieces with their own attributes.
    struct Piece
    {
        QString text;
        SharedTextAttributes attributes;
    };
    std::vector<Piece> m_paragraph;
    ListTable m_lists;
    // Where the current paragraph's list label has a bullet that stands for
    // a symbol-font character, as offsets into the paragraph.
    QList<qsizetype> m_labelBullets;
    qsizetype paragraphLength() const;
    // Bytes not yet decoded, decoded together so that a multibyte character split across \'
    // escapes and text stretches stays whole.
    QByteArray m_pendingBytes;
    // Decoded text of the current group, all under one set of attributes, waiting for flushText.
    QString m_pendingText;
    // How much of the pending text is known to hold no paragraph break (up
    // to the first break, once one came).
    qsizetype m_pendingTextWithoutBreak = 0;
    bool pendingTextHasBreak();
    void clearPendingText();
    // ICU converters are costly to open: each thread keeps its own.
    static CodepageDecoder &threadDecoder()
    {
        thread_local CodepageDecoder decoder;
        return decoder;
    }
    // Bound at construction to the decoder of the constructing thread, so a Parser must stay on
    // that thread.
    CodepageDecoder &m_decoder = threadDecoder();
    int m_documentCodepage = 1252;
    int m_defaultFont = 0;
    int m_skipCount = 0;

    QMap<int, FontEntry> m_fonts;
    // Font number of the font-table entry being read, -1 between entries.
    int m_fontIndex = -1;
    int m_fontCharsetCodepage = 0;
    QByteArray m_fontNameBytes;
    QString m_fontName;  // the part of the name already decoded

    // Colour table entries by index; nullopt for an entry that has no colour words.
    QList<std::optional<QColor>> m_colors;
    // Each is -1 until a colour word of the current entry sets it.
    int m_red = -1, m_green = -1, m_blue = -1;

    // Each field's instruction, and its link target once a result asked
    // for it (until more of the instruction comes).
    struct FieldInstruction
    {
        QString text;
        std::optional<QString> target;
    };
    // Capped at 100000 fields.
    std::vector<FieldInstruction> m_fieldInstructions;
    int m_footnoteNumber = 0;
    // Once a footnote mark is numbered, \ftnstart can no longer move the numbering.
    bool m_footnoteSeen = false;

    // Picture and attachment being read
    QByteArray m_binary;
    // The high hex digit waiting for its partner, -1 when there is none.
    int m_nibble = -1;
    QString m_pictureFormat;
    // Goal sizes are in twips and scales in percent; each \pict resets them.
    int m_pictureGoalWidth = 0, m_pictureGoalHeight = 0, m_pictureScaleX = 100, m_pictureScaleY = 100;
    QString m_attachmentName;
    // Set when a control word follows the name of a NeXTGraphic, so that later text is not added
    // to the name.
    bool m_graphicNameDone = false;
    int m_graphicWidth = 0, m_graphicHeight = 0;
    // Numbers pictures that come without a name: "Image 1.png", "Image 2.jpeg", and so on.
    int m_imageCounter = 0;

    // Drawing object being read
    QByteArray m_shapePropertyName;
    std::optional<TextAttachment> m_shapePicture;
    int m_shapeLeft = 0, m_shapeTop = 0, m_shapeRight = 0, m_shapeBottom = 0;
};

Q_ALWAYS_INLINE Parser::ControlWord Parser::readControlWord()
{
    // The position is kept in a local: the compiler may not keep a member
    // in a register while it reads bytes through a char pointer.
    const char *const data = m_data.constData();
    const qsizetype size = m_data.size();
    qsizetype pos = m_pos;
    const qsizetype start = pos;
    while (pos < size && isLetter(data[pos]))
        ++pos;
    // Overlong words are consumed entirely but never match.
    const qsizetype length = pos - start;
    ControlWord word;
    // The view is cut to 33 letters. controlWord looks up only words of 32 letters or fewer, so a
    // longer word never matches even when it starts with a known one.
    word.word = std::string_view(data + start, size_t(std::min<qsizetype>(length, kMaxKeywordLength + 1)));
    bool negative = false;
    qint64 value = 0;
    // A '-' belongs to the word only when a digit follows it; in "\li-" the '-' is left behind as
    // text.
    if (pos + 1 < size && data[pos] == '-' && isDigit(data[pos + 1])) {
        negative = true;
        ++pos;
    }
    int digits = 0;
    while (pos < size && isDigit(data[pos])) {
        // Only the first ten digits count, though all are consumed. \fs99999999999 reads
        // 9999999999 and is clamped to 2147483647.
        if (digits < 10)
            value = value * 10 + (data[pos] - '0');
        ++digits;
        ++pos;
        word.hasParameter = true;
    }
    // One space ends the word and belongs to it; a second space is text.
    if (pos < size && data[pos] == ' ')
        ++pos;
    m_pos = pos;
    // The range is kept symmetric, so the parameter can always be negated without overflowing int.
    word.parameter = int(std::clamp<qint64>(negative ? -value : value, -2147483647LL, 2147483647LL));
    return word;
}

// Each pass handles one of these: a brace, a raw line break or NUL, a stretch of plain text, or a
// backslash sequence.
AttributedString Parser::run()
{
    const char *const data = m_data.constData();
    const qsizetype size = m_data.size();
    while (m_pos < size) {
        // A skipped destination is passed over in one go, up to its closing brace, which the
        // switch below then handles as usual.
        if (m_stack.back().destination == Destination::Skip) {
            skipToGroupEnd();
            if (m_pos >= size)
                break;
        }
        const char c = data[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            continue;
        case '}':
            ++m_pos;
            closeGroup();
            continue;
        // Raw line breaks and NULs are dropped; paragraphs break only on words such as \par or on
        // an escaped line break.
        case '\r':
        case '\n':
        case '\0':
            ++m_pos;
            continue;
        case '\\':
            break;
        default: {
            // A stretch of plain text, handed over at once.
            const qsizetype start = m_pos;
            qsizetype end = start;
            while (end < size) {
                const char t = data[end];
                if (t == '\\' || t == '{' || t == '}' || t == '\r' || t == '\n' || t == '\0')
                    break;
                ++end;
            }
            m_pos = end;
            textBytes(data + start, end - start);
            continue;
        }
        }

        // Steps past the backslash; a backslash at the very end of the input is dropped.
        ++m_pos;
        if (m_pos >= size)
            break;
        const char next = data[m_pos];
        if (isLetter(next)) {
            const ControlWord word = readControlWord();
            controlWord(word.word, word.hasParameter, word.parameter);
        } else if (next == '\'') {
            ++m_pos;
            int byte = 0;
            int got = 0;
            while (got < 2 && m_pos < size) {
                const int digit = kHexValues[static_cast<unsigned char>(data[m_pos])];
                if (digit < 0)
                    break;
                byte = byte * 16 + digit;
                ++got;
                ++m_pos;
            }
            if (got > 0) {
                const char b = char(byte);
                textBytes(&b, 1);
            }
        } else {
            ++m_pos;
            controlSymbol(next);
        }
    }
    // Text after the last paragraph break still forms a final paragraph.
    flushText();
    finishParagraph();
    return std::move(m_output);
}

void Parser::skipToGroupEnd()
{
    const char *const data = m_data.constData();
    const qsizetype size = m_data.size();
    qsizetype pos = m_pos;
    // Counts the braces opened inside the skipped group; the group's own closing brace is the one
    // met at depth 0.
    int depth = 0;
    while (pos < size) {
        switch (data[pos]) {
        case '{':
            ++depth;
            ++pos;
            break;
        case '}':
            if (depth == 0) {
                m_pos = pos;
                return;
            }
            --depth;
            ++pos;
            break;
        case '\\':
            ++pos;
            if (pos < size && isLetter(data[pos])) {
                m_pos = pos;
                const ControlWord word = readControlWord();
                // \bin is handed to controlWord, which moves m_pos past its raw bytes, so braces
                // among those bytes are never counted.
                if (word.word == "bin")
                    controlWord(word.word, word.hasParameter, word.parameter);
                pos = m_pos;
            } else if (pos < size) {
                ++pos;  // a control symbol, escaped braces among them
            }
            break;
        default:
            ++pos;
            break;
        }
    }
    // When the group never closes, the position is left at the end of the input and run() stops.
    m_pos = pos;
}

// Searches the eight recent entries by value; on a miss the new entry replaces the oldest. Equal
// attributes given out close together thus share one SharedTextAttributes.
SharedTextAttributes Parser::shared(const TextAttributes &attributes)
{
    for (const SharedTextAttributes &recent : m_recentAttributes) {
        if (recent == attributes)
            return recent;
    }
    const SharedTextAttributes made(attributes);
    m_recentAttributes[m_nextRecent] = made;
    m_nextRecent = (m_nextRecent + 1) % m_recentAttributes.size();
    return made;
}

// Cuts the text after each newline, so the newline stays with the paragraph it ends, and each
// newline closes the paragraph. Example: "ab\ncd" adds "ab\n", finishes that paragraph, then
// starts the next one with "cd". A piece joins the last piece when their attributes are equal.
void Parser::appendOutput(const QString &text, const SharedTextAttributes &attributes)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype newline = text.indexOf(u'\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline + 1;
        // Text without a newline is used as it is, with no copy from mid.
        const QString piece = start == 0 && end == text.size() ? text : text.mid(start, end - start);
        if (!m_paragraph.empty() && m_paragraph.back().attributes == attributes)
            m_paragraph.back().text += piece;
        else
            m_paragraph.push_back(Piece{piece, attributes});
        start = end;
        if (newline >= 0)
            finishParagraph();
    }
}

void Parser::finishParagraph()
{
    // Paragraph attributes hold for whole paragraphs: those in force at the
    // paragraph's end, as RTF readers have it.
    if (m_paragraph.empty()) {
        m_labelBullets.clear();
        return;
    }
    // A list label drawn from a symbol font shows the bullet its level names.
    if (!m_labelBullets.isEmpty()) {
        const ParagraphState &p = state().paragraph;
        const QString bullet = m_lists.bullet(p.listNumber, p.listLevel);
        if (!bullet.isEmpty()) {
            // Each offset is walked down through the pieces to the piece that holds it. Only a
            // character still equal to kBullet is replaced, so text changed since it was recorded
            // stays as it is.
            for (qsizetype offset : std::as_const(m_labelBullets)) {
                for (Piece &piece : m_paragraph) {
                    if (offset < piece.text.size()) {
                        if (piece.text.at(offset) == QChar(kBullet))
                            piece.text[offset] = bullet.at(0);
                        break;
                    }
                    offset -= piece.text.size();
                }
            }
        }
        m_labelBullets.clear();
    }
    // The paragraph attributes of the last piece, those in force at the paragraph's end, go onto
    // every piece; each piece keeps its own character attributes.
    const TextAttributes paragraph = m_paragraph.back().attributes->paragraphAttributes();
    for (const Piece &piece : m_paragraph) {
        TextAttributes attributes = piece.attributes->characterAttributes();
        attributes.merge(paragraph);
        m_output.append(piece.text, shared(attributes));
    }
    m_paragraph.clear();
}

void Parser::openGroup()
{
    // Pending bytes are decoded in the outer group's code page before the inner group can change
    // it.
    flushBytes();
    m_skipCount = 0;
    // Groups past maxGroupDepth are only counted: their braces neither push nor pop, and words
    // inside them act on the deepest kept state.
    if (int(m_stack.size()) >= RtfReader::maxGroupDepth || m_ignoredDepth > 0) {
        ++m_ignoredDepth;
        return;
    }
    // Pending text goes out with the outer attributes before the copy can differ from them.
    flushText();
    m_stack.push_back(m_stack.back());
    GroupState &copy = m_stack.back();
    // These flags belong only to the group that set them. Clearing them in the copy keeps an inner
    // group from finishing its parent's picture, graphic, attachment or shape.
    copy.starPending = false;
    copy.swallowNextChar = false;
    copy.ownsPicture = false;
    copy.ownsGraphic = false;
    copy.ownsAttachment = false;
    copy.ownsShape = false;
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
    // Read before the pop. The finish steps run after it, in the enclosing state, where the
    // attachment is placed.
    const Destination destination = state().destination;
    const bool ownsPicture = state().ownsPicture;
    const bool ownsGraphic = state().ownsGraphic;
    const bool ownsAttachment = state().ownsAttachment;
    const bool ownsShape = state().ownsShape;
    m_stack.pop_back();
    // A font entry that no ';' ended is ended when its group closes.
    if (destination == Destination::FontTable && m_fontIndex >= 0)
        finishFontEntry();
    if (ownsPicture)
        finishPicture();
    if (ownsGraphic)
        finishGraphic();
    if (ownsAttachment)
        finishAttachment();
    if (ownsShape)
        finishShape();
}

void Parser::setDestination(Destination destination)
{
    // Flushes first, so what came before is decoded and placed under the old destination.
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

void Parser::textBytes(const char *bytes, qsizetype size)
{
    if (m_skipCount > 0) {
        const qsizetype skipped = std::min<qsizetype>(m_skipCount, size);
        m_skipCount -= int(skipped);
        bytes += skipped;
        size -= skipped;
    }
    if (size <= 0)
        return;
    GroupState &s = state();
    switch (s.destination) {
    case Destination::Skip:
    case Destination::Shape:
    case Destination::ShapePicture:
    case Destination::ListTable:
    case Destination::ListOverrideTable:
        return;
    case Destination::Picture:
    case Destination::Attachment:
        // Hex digits pair into bytes; a lone digit carries over to the next call in m_nibble, and
        // any non-hex byte between digits is ignored.
        for (qsizetype i = 0; i < size; ++i) {
            const int digit = kHexValues[static_cast<unsigned char>(bytes[i])];
            if (digit < 0)
                continue;
            if (m_nibble < 0) {
                m_nibble = digit;
            } else {
                m_binary.append(char(m_nibble * 16 + digit));
                m_nibble = -1;
            }
        }
        return;
    case Destination::FontTable:
        for (qsizetype i = 0; i < size; ++i) {
            // ';' ends a font entry. Until then the name bytes stay raw, up to 256 characters
            // counting what is already decoded.
            if (bytes[i] == ';')
                finishFontEntry();
            else if (m_fontIndex >= 0 && m_fontNameBytes.size() + m_fontName.size() < 256)
                m_fontNameBytes.append(bytes[i]);
        }
        return;
    case Destination::ColorTable:
        for (qsizetype i = 0; i < size; ++i) {
            if (bytes[i] == ';')
                finishColorEntry();
        }
        return;
    case Destination::ShapePropertyName:
        // At most 64 bytes of property name: each append is cut to 64, and appends stop once 64
        // are held.
        if (m_shapePropertyName.size() < 64)
            m_shapePropertyName.append(bytes, std::min<qsizetype>(size, 64));
        return;
    case Destination::Text:
        // Plain ASCII needs no code page.
        if (m_pendingBytes.isEmpty() && !s.swallowNextChar && !s.inListText && isAscii(bytes, size)) {
            // Only when no bytes wait and no label or graphic handling applies. Those cases must
            // go through appendDecoded, and waiting bytes must keep their order before this text.
            m_pendingText.append(QLatin1StringView(bytes, size));
            return;
        }
        m_pendingBytes.append(bytes, size);
        return;
    default:
        // Other destinations, such as field instructions, names and level texts, get their bytes
        // decoded and routed by appendDecoded on flush.
        m_pendingBytes.append(bytes, size);
        return;
    }
}

void Parser::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    // Decoded in the current group's code page; a negative code page, the symbol charset, takes
    // the bytes as Latin-1.
    const QString decoded = m_decoder.decode(m_pendingBytes, state().codepage);
    m_pendingBytes.resize(0);  // keeps its room for the next bytes
    appendDecoded(decoded);
}

void Parser::appendDecoded(QStringView text)
{
    GroupState &s = state();
    switch (s.destination) {
    case Destination::Text:
        // Drops the first character of the first decoded text after a NeXTGraphic. An empty text
        // leaves the flag set for the next one.
        if (s.swallowNextChar && !text.isEmpty()) {
            text = text.sliced(1);
            s.swallowNextChar = false;
        }
        if (s.inListText) {
            // List labels drawn from symbol fonts stand for bullets: the
            // one their list level names (see finishParagraph), else "•".
            const bool sameParagraph = !pendingTextHasBreak();
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                // A private-use character, or under a symbol font any character above space,
                // stands for a bullet. A symbol-font label "\'b7\tab" thus gives kBullet followed
                // by a tab.
                if ((u >= 0xE000 && u < 0xF900) || (s.codepage < 0 && u > 0x20)) {
                    // The offset is the place the bullet will have in the paragraph once the
                    // pending text is handed over. At most 16 offsets are kept.
                    if (sameParagraph && m_labelBullets.size() < 16)
                        m_labelBullets.append(paragraphLength() + m_pendingText.size());
                    m_pendingText.append(QChar(kBullet));
                } else {
                    m_pendingText.append(c);
                }
            }
            return;
        }
        m_pendingText.append(text);
        return;
    case Destination::FieldInstruction:
        if (s.fieldIndex >= 0 && m_fieldInstructions[s.fieldIndex].text.size() < 4096) {
            m_fieldInstructions[s.fieldIndex].text.append(text);
            // New instruction text drops any cached target, so the next \fldrslt reads the
            // instruction again.
            m_fieldInstructions[s.fieldIndex].target.reset();
        }
        return;
    case Destination::NeXTGraphic:
    case Destination::AttachmentName:
        // Text after m_graphicNameDone is set no longer goes into the name.
        if (!m_graphicNameDone && m_attachmentName.size() < 1024)
            m_attachmentName.append(text);
        return;
    case Destination::FontTable:
        if (m_fontIndex >= 0 && m_fontName.size() < 256)
            m_fontName.append(text);
        return;
    case Destination::ListLevelText:
        m_lists.appendLevelText(text);
        return;
    default:
        return;
    }
}

bool Parser::pendingTextHasBreak()
{
    // The pending text only grows until it is handed over, so what was
    // looked through once needs no second look.
    const qsizetype found = m_pendingText.indexOf(u'\n', m_pendingTextWithoutBreak);
    // Remembers where the search ended: at the break it found, so later calls find that break at
    // once, or at the end of the text.
    m_pendingTextWithoutBreak = found >= 0 ? found : m_pendingText.size();
    return found >= 0;
}

void Parser::clearPendingText()
{
    m_pendingText.clear();
    m_pendingTextWithoutBreak = 0;
}

qsizetype Parser::paragraphLength() const
{
    qsizetype length = 0;
    for (const Piece &piece : m_paragraph)
        length += piece.text.size();
    return length;
}

void Parser::textChar(char16_t unit)
{
    if (state().destination == Destination::FontTable) {
        // A character beyond the font's code page in a font name: what came
        // before it is decoded first.
        if (m_fontIndex >= 0) {
            const int codepage = m_fontCharsetCodepage != 0 ? m_fontCharsetCodepage : m_documentCodepage;
            m_fontName += m_decoder.decode(m_fontNameBytes, codepage);
            m_fontNameBytes.clear();
        }
        appendDecoded(QStringView(&unit, 1));
        return;
    }
    // Waiting bytes are decoded first, so they come before this character.
    flushBytes();
    appendDecoded(QStringView(&unit, 1));
}

TextAttributes Parser::currentAttributes()
{
    const GroupState &s = state();
    TextAttributes attributes = s.characters;
    attributes.link = s.link;
    const ParagraphState &p = s.paragraph;
    // Without an alignment word a paragraph keeps the natural alignment: it
    // starts at the left, or at the right when it runs right to left, as
    // word processors show it.
    attributes.alignment = p.alignment;
    if (p.leftIndent)
        attributes.headIndent = *p.leftIndent / 20.0;
    // \fi is added to \li to give an absolute first-line indent: \li720\fi-360 gives a head indent
    // of 36 points and a first line at 18 points.
    if (p.firstIndent)
        attributes.firstLineHeadIndent = (p.leftIndent.value_or(0) + *p.firstIndent) / 20.0;
    if (p.rightIndent)
        attributes.tailIndent = *p.rightIndent / 20.0;
    if (p.spaceBefore)
        attributes.paragraphSpacingBefore = *p.spaceBefore / 20.0;
    if (p.spaceAfter)
        attributes.paragraphSpacingAfter = *p.spaceAfter / 20.0;
    // \sl480\slmult1 gives a multiple of 2. An \sl without \slmult1, or with a value of 0 or less,
    // sets no line height here.
    if (p.lineSpacing && p.lineSpacingMultiple && *p.lineSpacing > 0)
        attributes.lineHeightMultiple = *p.lineSpacing / 240.0;
    attributes.tabStops = p.tabs;
    attributes.baseWritingDirection = p.direction;
    return attributes;
}

// Lays a script's set values over the Latin attributes. A font number missing from the table, or
// with an empty name, keeps the Latin family.
TextAttributes Parser::styledFor(const TextAttributes &latin, const ScriptStyle &style) const
{
    TextAttributes attributes = latin;
    if (style.font >= 0) {
        const auto font = m_fonts.constFind(style.font);
        if (font != m_fonts.cend() && !font->name.isEmpty())
            attributes.fontFamily = font->name;
    }
    if (style.halfPoints > 0)
        attributes.fontSize = style.halfPoints / 2.0;
    if (style.bold >= 0)
        attributes.bold = style.bold != 0;
    if (style.italic >= 0)
        attributes.italic = style.italic != 0;
    return attributes;
}

void Parser::flushText()
{
    flushBytes();
    if (m_pendingText.isEmpty())
        return;
    const GroupState &s = state();
    const TextAttributes latin = currentAttributes();
    // With no script styles, the whole pending text is one piece.
    if (s.complex.isEmpty() && s.eastAsian.isEmpty()) {
        appendOutput(m_pendingText, shared(latin));
        clearPendingText();
        return;
    }
    if (s.runKind == RunKind::Complex) {
        appendOutput(m_pendingText, shared(styledFor(latin, s.complex)));
        clearPendingText();
        return;
    }
    // Each script keeps its own font, size, weight and slant.
    std::optional<SharedTextAttributes> latinShared;
    std::optional<SharedTextAttributes> complex;
    std::optional<SharedTextAttributes> eastAsian;
    // Splitting starts from the run's kind: East Asian after \dbch, otherwise Latin. Neutral
    // characters at the start go with that class.
    const ScriptClass initial = s.runKind == RunKind::EastAsian ? ScriptClass::EastAsian : ScriptClass::Latin;
    ScriptClass current = initial;
    qsizetype start = 0;
    // The shared attributes of each class are made on first use only.
    auto appendPiece = [&](qsizetype end) {
        if (end <= start)
            return;
        const QString piece = m_pendingText.mid(start, end - start);
        switch (current) {
        case ScriptClass::Complex:
            if (!complex)
                complex = shared(styledFor(latin, s.complex));
            appendOutput(piece, *complex);
            break;
        case ScriptClass::EastAsian:
            if (!eastAsian)
                eastAsian = shared(styledFor(latin, s.eastAsian));
            appendOutput(piece, *eastAsian);
            break;
        default:
            if (!latinShared)
                latinShared = shared(latin);
            appendOutput(piece, *latinShared);
            break;
        }
        start = end;
    };
    const qsizetype size = m_pendingText.size();
    const QChar *chars = m_pendingText.constData();
    // A new piece starts at each change of non-neutral class, and neutral characters stay with the
    // class before them. "a", space, U+05D0 gives "a " as Latin and U+05D0 as complex.
    for (qsizetype i = 0; i < size; ++i) {
        const ScriptClass cls = scriptClass(chars[i].unicode());
        if (cls == ScriptClass::Neutral || cls == current)
            continue;
        appendPiece(i);
        current = cls;
    }
    appendPiece(size);
    clearPendingText();
}

void Parser::appendAttachment(const TextAttachment &attachment)
{
    flushText();
    // Attachments outside visible text, for example inside a field instruction, are dropped.
    if (state().destination != Destination::Text)
        return;
    TextAttributes attributes = currentAttributes();
    attributes.attachment = attachment;
    // A single U+FFFC character carries the attachment in its attributes.
    appendOutput(QString(QChar(kAttachmentChar)), shared(attributes));
}

void Parser::finishFontEntry()
{
    if (m_fontIndex >= 0) {
        const int codepage = m_fontCharsetCodepage != 0 ? m_fontCharsetCodepage : m_documentCodepage;
        // The raw bytes are trimmed before decoding, and the joined name is trimmed again after.
        const QString name = (m_fontName + m_decoder.decode(m_fontNameBytes.trimmed(), codepage)).trimmed();
        // An entry without a name never replaces a font with the same number; an entry with a name
        // always does.
        if (!m_fonts.contains(m_fontIndex) || !name.isEmpty())
            m_fonts.insert(m_fontIndex, FontEntry{name, m_fontCharsetCodepage});
    }
    m_fontIndex = -1;
    m_fontCharsetCodepage = 0;
    m_fontNameBytes.clear();
    m_fontName.clear();
}

void Parser::finishColorEntry()
{
    // At most 65536 entries are kept; any ';' after that only resets the components.
    if (m_colors.size() < 65536) {
        // An entry with no component gives nullopt, and a partial entry takes 0 for the missing
        // ones: "\red255;" gives pure red.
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
    // The bytes are taken out whether or not the picture is kept, so the next picture starts
    // empty.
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
    // The name comes from \tqfilename, when the picture has one.
    const QString name = std::exchange(m_attachmentName, QString()).trimmed();
    attachment.fileName = name.isEmpty()
        ? QStringLiteral("Image %1.%2").arg(++m_imageCounter).arg(extension)
        : cleanAttachmentName(name);
    attachment.data = data;
    // Goal size in twips times the scale percentage, then in points: \picwgoal2880\picscalex50
    // gives 72 points.
    if (m_pictureGoalWidth > 0)
        attachment.width = m_pictureGoalWidth * (m_pictureScaleX / 100.0) / 20.0;
    if (m_pictureGoalHeight > 0)
        attachment.height = m_pictureGoalHeight * (m_pictureScaleY / 100.0) / 20.0;
    // A picture inside a drawing object waits for finishShape; only the first one is kept.
    if (state().destination == Destination::ShapePicture || state().destination == Destination::Shape) {
        // Placed when the drawing object ends, where it is anchored.
        if (!m_shapePicture)
            m_shapePicture = attachment;
        return;
    }
    appendAttachment(attachment);
}

void Parser::finishGraphic()
{
    TextAttachment attachment;
    attachment.fileName = cleanAttachmentName(std::exchange(m_attachmentName, QString()).trimmed());
    m_graphicNameDone = false;
    // The data comes from the resolver by the cleaned name. Without a resolver, or when it finds
    // nothing, the attachment keeps its name and size but has no data.
    if (m_resolver) {
        if (const std::optional<QByteArray> data = m_resolver(attachment.fileName))
            attachment.data = *data;
    }
    // Negative sizes become 0; sizes are in twips, giving points.
    attachment.width = std::max(0, m_graphicWidth) / 20.0;
    attachment.height = std::max(0, m_graphicHeight) / 20.0;
    appendAttachment(attachment);
    // The writer follows the graphic with one placeholder character.
    state().swallowNextChar = true;
}

void Parser::finishAttachment()
{
    // The flat form carries its bytes inline, as hex or \bin, gathered in m_binary.
    TextAttachment attachment;
    attachment.fileName = cleanAttachmentName(std::exchange(m_attachmentName, QString()).trimmed());
    attachment.data = std::exchange(m_binary, QByteArray());
    m_nibble = -1;
    attachment.width = std::max(0, m_graphicWidth) / 20.0;
    attachment.height = std::max(0, m_graphicHeight) / 20.0;
    appendAttachment(attachment);
}

void Parser::finishShape()
{
    std::optional<TextAttachment> picture = std::exchange(m_shapePicture, std::nullopt);
    m_shapePropertyName.clear();
    if (!picture)
        return;
    // Without a size of its own the picture fills the shape's frame.
    const qint64 width = qint64(m_shapeRight) - m_shapeLeft;
    const qint64 height = qint64(m_shapeBottom) - m_shapeTop;
    if (picture->width <= 0 && width > 0)
        picture->width = double(width) / 20.0;
    if (picture->height <= 0 && height > 0)
        picture->height = double(height) / 20.0;
    appendAttachment(*picture);
}

void Parser::controlSymbol(char symbol)
{
    switch (symbol) {
    case '*':
        // Marks the next control word as an optional destination.
        state().starPending = true;
        return;
    case '\\':
    case '{':
    case '}':
        textBytes(&symbol, 1);
        return;
    case '~':
        // Each of these symbols counts as one fallback character while a skip is pending.
        if (!consumeUnicodeSkip())
            textChar(0x00A0);
        return;
    case '_':
        if (!consumeUnicodeSkip())
            textChar(0x2011);
        return;
    case '-':
        if (!consumeUnicodeSkip())
            textChar(0x00AD);
        return;
    case '\n':
    case '\r':
        if (!consumeUnicodeSkip())
            textChar(u'\n');
        return;
    case '\t':
        // A tab after a backslash does not count against the skip.
        textChar(u'\t');
        return;
    default:
        return;
    }
}

int Parser::fontCodepage(int font) const
{
    const auto found = m_fonts.constFind(font);
    // 0 for an unknown font, and for a font without a code page of its own.
    if (found == m_fonts.cend())
        return 0;
    return found->codepage;
}

void Parser::updateCodepage()
{
    // Bytes are in the code page of the font that styles the current kind of run.
    GroupState &s = state();
    int codepage = 0;
    // Complex and East Asian runs use their own font's code page when it has one. All other runs,
    // and fonts without one, use the Latin code page.
    if (s.runKind == RunKind::Complex && s.complex.font >= 0)
        codepage = fontCodepage(s.complex.font);
    else if (s.runKind == RunKind::EastAsian && s.eastAsian.font >= 0)
        codepage = fontCodepage(s.eastAsian.font);
    s.codepage = codepage != 0 ? codepage : s.latinCodepage;
}

void Parser::setRunKind(RunKind kind)
{
    state().runKind = kind;
    updateCodepage();
}

void Parser::controlWord(std::string_view word, bool hasParameter, int parameter)
{
    GroupState &s = state();
    // Words longer than 32 letters are never looked up.
    Kw kw = word.size() <= size_t(kMaxKeywordLength) ? keywords().find(word) : Kw::Unknown;

    // \bin carries raw bytes that must be stepped over in every destination.
    if (kw == Kw::Bin) {
        flushBytes();
        // The count is clamped to what is left of the input; a negative or missing parameter reads
        // nothing.
        const qsizetype count = std::clamp<qsizetype>(hasParameter ? parameter : 0, 0, m_data.size() - m_pos);
        // Only pictures and attachments keep the bytes; everywhere else they are only stepped
        // over.
        if (s.destination == Destination::Picture || s.destination == Destination::Attachment)
            m_binary.append(m_data.constData() + m_pos, count);
        m_pos += count;
        return;
    }

    // The star applies to this one word, whatever it is.
    const bool star = s.starPending;
    s.starPending = false;
    // Nothing inside an ignored destination becomes visible again.
    if (s.destination == Destination::Skip)
        return;

    // Drawing objects: only their picture is read.
    if (s.destination == Destination::Shape) {
        switch (kw) {
        case Kw::ShpInst:
        case Kw::Sp:
            return;
        case Kw::ShpLeft: m_shapeLeft = parameter; return;
        case Kw::ShpTop: m_shapeTop = parameter; return;
        case Kw::ShpRight: m_shapeRight = parameter; return;
        case Kw::ShpBottom: m_shapeBottom = parameter; return;
        case Kw::Sn:
            m_shapePropertyName.clear();
            setDestination(Destination::ShapePropertyName);
            return;
        case Kw::Sv:
            // Only the value of the property named "pib" is read as the picture; every other value
            // is skipped.
            setDestination(m_shapePropertyName == "pib" ? Destination::ShapePicture : Destination::Skip);
            return;
        default:
            // Other plain words inside a drawing object are ignored.
            if (star || kw == Kw::SkippedDestination)
                setDestination(Destination::Skip);
            return;
        }
    }
    if (s.destination == Destination::ShapePropertyName)
        return;
    // Inside the picture property only \pict acts, or a destination that is to be skipped.
    if (s.destination == Destination::ShapePicture && kw != Kw::Pict) {
        if (star || kw == Kw::SkippedDestination)
            setDestination(Destination::Skip);
        return;
    }

    // Destinations
    switch (kw) {
    case Kw::FontTable: setDestination(Destination::FontTable); return;
    // A new colour table starts from empty.
    case Kw::ColorTable: setDestination(Destination::ColorTable); m_colors.clear(); return;
    case Kw::Pict:
        setDestination(Destination::Picture);
        // The group holding \pict finishes the picture when it closes.
        s.ownsPicture = true;
        m_binary.clear();
        m_nibble = -1;
        m_pictureFormat.clear();
        m_pictureGoalWidth = m_pictureGoalHeight = 0;
        m_pictureScaleX = m_pictureScaleY = 100;
        m_attachmentName.clear();
        m_graphicNameDone = false;
        return;
    case Kw::NeXTGraphic:
        setDestination(Destination::NeXTGraphic);
        s.ownsGraphic = true;
        m_attachmentName.clear();
        m_graphicNameDone = false;
        m_graphicWidth = m_graphicHeight = 0;
        return;
    case Kw::TqAttachment:
        setDestination(Destination::Attachment);
        s.ownsAttachment = true;
        m_binary.clear();
        m_nibble = -1;
        m_attachmentName.clear();
        m_graphicNameDone = false;
        m_graphicWidth = m_graphicHeight = 0;
        return;
    case Kw::TqFileName:
        // Inside a picture or attachment this switches the group to reading the name, decoding any
        // waiting bytes first; anywhere else the group is skipped.
        if (s.destination == Destination::Picture || s.destination == Destination::Attachment) {
            flushBytes();
            m_attachmentName.clear();
            m_graphicNameDone = false;
            s.destination = Destination::AttachmentName;
        } else {
            setDestination(Destination::Skip);
        }
        return;
    case Kw::TqWidth: m_graphicWidth = parameter; return;
    case Kw::TqHeight: m_graphicHeight = parameter; return;
    case Kw::Field:
        flushText();
        // At most 100000 fields are tracked.
        if (m_fieldInstructions.size() < 100000) {
            s.fieldIndex = int(m_fieldInstructions.size());
            m_fieldInstructions.emplace_back();
        }
        return;
    case Kw::FldInst: setDestination(Destination::FieldInstruction); return;
    case Kw::FldRslt:
        flushText();
        // The result is visible text again, and everything in this group takes the field's link
        // target.
        s.destination = Destination::Text;
        if (s.fieldIndex >= 0) {
            FieldInstruction &field = m_fieldInstructions[s.fieldIndex];
            // The target is parsed once and cached until more instruction text comes.
            if (!field.target)
                field.target = hyperlinkTarget(field.text);
            if (!field.target->isEmpty())
                s.link = field.target;
        }
        return;
    case Kw::ShpPict:
        // Word's picture wrapper carries the picture.
        return;
    case Kw::ListText:
    case Kw::PnText:
        // List labels are shown as they are written.
        s.inListText = true;
        return;
    case Kw::ShpInst:
    case Kw::Sp:
    case Kw::Sn:
    case Kw::Sv:
        // Shape properties outside a drawing object.
        setDestination(Destination::Skip);
        return;
    case Kw::Shp:
        // A drawing object outside visible text is skipped whole.
        if (s.destination != Destination::Text) {
            setDestination(Destination::Skip);
            return;
        }
        setDestination(Destination::Shape);
        s.ownsShape = true;
        m_shapePicture.reset();
        m_shapePropertyName.clear();
        m_shapeLeft = m_shapeTop = m_shapeRight = m_shapeBottom = 0;
        return;
    case Kw::SkippedDestination:
        setDestination(Destination::Skip);
        return;
    case Kw::ListTable:
        setDestination(Destination::ListTable);
        return;
    case Kw::ListOverrideTable:
        setDestination(Destination::ListOverrideTable);
        return;
    default:
        break;
    }
    if (star && kw == Kw::Unknown) {
        // An optional destination that this reader does not know.
        setDestination(Destination::Skip);
        return;
    }

    switch (s.destination) {
    case Destination::Skip:
    case Destination::Shape:
    case Destination::ShapePropertyName:
    case Destination::ShapePicture:
        return;
    case Destination::FontTable:
        switch (kw) {
        case Kw::F:
            if (m_fontIndex >= 0)
                finishFontEntry();
            // Negative font numbers become 0.
            m_fontIndex = std::max(0, parameter);
            return;
        // \fcharset gives a code page through codepageForCharset, while \cpg names one directly;
        // whichever comes last wins.
        case Kw::FCharset: m_fontCharsetCodepage = codepageForCharset(parameter); return;
        case Kw::Cpg: m_fontCharsetCodepage = parameter; return;
        case Kw::U:
        case Kw::Uc:
            break;  // a name with characters beyond its code page
        default:
            return;
        }
        break;
    case Destination::ColorTable:
        switch (kw) {
        case Kw::Red: m_red = parameter; return;
        case Kw::Green: m_green = parameter; return;
        case Kw::Blue: m_blue = parameter; return;
        default: return;
        }
    case Destination::Picture:
        switch (kw) {
        case Kw::PngBlip: m_pictureFormat = QStringLiteral("png"); return;
        case Kw::JpegBlip: m_pictureFormat = QStringLiteral("jpeg"); return;
        case Kw::PicWGoal: m_pictureGoalWidth = parameter; return;
        case Kw::PicHGoal: m_pictureGoalHeight = parameter; return;
        case Kw::PicScaleX: m_pictureScaleX = std::clamp(parameter, 1, 10000); return;
        case Kw::PicScaleY: m_pictureScaleY = std::clamp(parameter, 1, 10000); return;
        default: return;
        }
    case Destination::NeXTGraphic:
    case Destination::AttachmentName:
        if (kw == Kw::U || kw == Kw::Uc)
            break;  // a name with characters beyond ASCII
        flushBytes();
        // Any other word ends the graphic's name; \width and \height set its size.
        m_graphicNameDone = true;
        if (kw == Kw::Width)
            m_graphicWidth = parameter;
        else if (kw == Kw::Height)
            m_graphicHeight = parameter;
        return;
    case Destination::ListTable:
        switch (kw) {
        case Kw::List: m_lists.addList(); return;
        case Kw::ListLevel: m_lists.addLevel(); return;
        case Kw::LevelText: setDestination(Destination::ListLevelText); return;
        case Kw::ListId: m_lists.setListId(parameter); return;
        default: return;
        }
    case Destination::ListLevelText:
        if (kw == Kw::U || kw == Kw::Uc)
            break;  // a bullet beyond the code page
        return;
    case Destination::ListOverrideTable:
        switch (kw) {
        case Kw::ListOverride: m_lists.addOverride(); return;
        case Kw::ListId: m_lists.setOverrideListId(parameter); return;
        case Kw::Ls: m_lists.setOverrideNumber(parameter); return;
        default: return;
        }
    case Destination::FieldInstruction:
    case Destination::Attachment:
    case Destination::Text:
        break;
    }

    // Unicode and special characters
    char16_t special = 0;
    switch (kw) {
    case Kw::U:
        if (consumeUnicodeSkip())
            return;
        // Negative values are taken as unsigned 16-bit units, so -10179 stands for 55357. Values
        // outside -32768 to 65535 become U+FFFD.
        textChar(parameter < -32768 || parameter > 65535 ? char16_t(0xFFFD)
                                                         : char16_t(parameter < 0 ? parameter + 65536 : parameter));
        // The next unicodeSkip characters or bytes are the fallback and are dropped.
        m_skipCount = state().unicodeSkip;
        return;
    case Kw::Uc: s.unicodeSkip = std::clamp(parameter, 0, kMaxUnicodeSkip); return;
    // Section, page and row breaks become paragraph breaks, \line a line separator, and cells
    // tabs.
    case Kw::Par: case Kw::Sect: case Kw::Page: case Kw::Row: special = u'\n'; break;
    case Kw::Line: special = 0x2028; break;
    case Kw::Tab: case Kw::Cell: case Kw::NestCell: special = u'\t'; break;
    case Kw::EmDash: special = 0x2014; break;
    case Kw::EnDash: special = 0x2013; break;
    case Kw::EmSpace: special = 0x2003; break;
    case Kw::EnSpace: special = 0x2002; break;
    case Kw::QmSpace: special = 0x2005; break;
    case Kw::Bullet: special = 0x2022; break;
    case Kw::LQuote: special = 0x2018; break;
    case Kw::RQuote: special = 0x2019; break;
    case Kw::LDblQuote: special = 0x201C; break;
    case Kw::RDblQuote: special = 0x201D; break;
    case Kw::Zwj: special = 0x200D; break;
    case Kw::Zwnj: special = 0x200C; break;
    case Kw::LtrMark: special = 0x200E; break;
    case Kw::RtlMark: special = 0x200F; break;
    default: break;
    }
    if (special != 0) {
        if (!consumeUnicodeSkip())
            textChar(special);
        return;
    }

    // Everything below acts only in visible text.
    if (s.destination != Destination::Text)
        return;

    if (kw == Kw::Chftn) {
        // Footnote marks are numbered in order; the notes themselves stay out.
        if (!consumeUnicodeSkip()) {
            m_footnoteSeen = true;
            flushBytes();
            // Added straight to the pending text, so list-label handling never sees it.
            m_pendingText += QString::number(++m_footnoteNumber);
        }
        return;
    }
    if (kw == Kw::FtnStart) {
        // \ftnstart3 makes the first mark 3.
        if (!m_footnoteSeen)
            m_footnoteNumber = std::clamp(parameter, 1, 1000000) - 1;
        return;
    }

    if (kw == Kw::Unknown) {
        // Every underline style counts as underlined; \ulc is its colour.
        if (word.size() > 2 && word.size() <= size_t(kMaxKeywordLength) && word.substr(0, 2) == "ul"
            && word != "ulc") {
            // Only words of 3 to 32 letters get here, so "ul" itself is already known from the
            // table and an overlong word stays ignored.
            kw = Kw::Ul;
        } else {
            return;
        }
    }

    // From here on the formatting state changes: text so far keeps the old one.
    flushText();
    // A word without a parameter, or with a nonzero one, turns its property on: \b and \b1 set
    // bold, \b0 clears it.
    const bool on = !hasParameter || parameter != 0;
    TextAttributes &c = s.characters;
    ParagraphState &p = s.paragraph;
    // The formatting words after \rtlch or \dbch style that kind of text;
    // the associated ones (\af, \afs, \ab, \ai) style complex-script text
    // when no kind was named.
    const bool associated = kw == Kw::Af || kw == Kw::Afs || kw == Kw::Ab || kw == Kw::Ai;
    ScriptStyle *script = nullptr;
    // After \rtlch or \fcs1, style words go to the complex style, and after \dbch to the East
    // Asian one. With no kind named, only the associated words go to complex. After \ltrch or
    // \loch every style word styles the Latin attributes.
    if (s.runKind == RunKind::Complex || (s.runKind == RunKind::Unspecified && associated))
        script = &s.complex;
    else if (s.runKind == RunKind::EastAsian)
        script = &s.eastAsian;

    switch (kw) {
    case Kw::AnsiCpg:
        if (parameter > 0) {
            // Sets both the document's code page and the current Latin one.
            m_documentCodepage = s.latinCodepage = parameter;
            updateCodepage();
        }
        return;
    case Kw::Ansi: return;
    case Kw::Mac: m_documentCodepage = s.latinCodepage = 10000; updateCodepage(); return;
    case Kw::Pc: m_documentCodepage = s.latinCodepage = 437; updateCodepage(); return;
    case Kw::Pca: m_documentCodepage = s.latinCodepage = 850; updateCodepage(); return;
    case Kw::Deff: m_defaultFont = parameter; return;
    // \plain resets character formatting and script styles, and sets the code page to the default
    // font's, else the document's. Paragraph formatting stays as it is.
    case Kw::Plain:
        c = TextAttributes{};
        s.complex = ScriptStyle{};
        s.eastAsian = ScriptStyle{};
        s.runKind = RunKind::Unspecified;
        s.latinCodepage = m_documentCodepage;
        if (const int codepage = fontCodepage(m_defaultFont); codepage != 0)
            s.latinCodepage = codepage;
        s.codepage = s.latinCodepage;
        return;
    case Kw::RtlCh: setRunKind(RunKind::Complex); return;
    case Kw::LtrCh:
    case Kw::LoCh:
    case Kw::HiCh: setRunKind(RunKind::Latin); return;
    case Kw::DbCh: setRunKind(RunKind::EastAsian); return;
    case Kw::Fcs: setRunKind(on ? RunKind::Complex : RunKind::Latin); return;
    case Kw::F:
    case Kw::Af: {
        // A font number not in the table is ignored.
        const auto font = m_fonts.constFind(parameter);
        if (font == m_fonts.cend())
            return;
        if (script) {
            script->font = parameter;
            updateCodepage();
            return;
        }
        if (!font->name.isEmpty())
            c.fontFamily = font->name;
        s.latinCodepage = font->codepage != 0 ? font->codepage : m_documentCodepage;
        updateCodepage();
        return;
    }
    case Kw::Fs:
    case Kw::Afs:
        // Sizes are in half points, capped at 4000: \fs24 gives 12 points, and 0 or a negative
        // size changes nothing.
        if (parameter > 0) {
            if (script)
                script->halfPoints = std::min(parameter, 4000);
            else
                c.fontSize = std::min(parameter, 4000) / 2.0;
        }
        return;
    case Kw::B:
    case Kw::Ab:
        if (script)
            script->bold = on ? 1 : 0;
        else
            c.bold = on;
        return;
    case Kw::I:
    case Kw::Ai:
        if (script)
            script->italic = on ? 1 : 0;
        else
            c.italic = on;
        return;
    case Kw::TqNoSize:
        // Our writer gives runs without a size the default one, for other readers.
        c.fontSize.reset();
        s.complex.halfPoints = 0;
        s.eastAsian.halfPoints = 0;
        return;
    case Kw::Strike: c.strikethrough = on; return;
    case Kw::UlNone: c.underline = false; return;
    case Kw::Ul: c.underline = on; return;
    case Kw::Cf:
    case Kw::Cb: {
        // An index outside the table, or an entry without a colour, clears the colour.
        std::optional<QColor> color;
        if (parameter >= 0 && parameter < m_colors.size())
            color = m_colors.at(parameter);
        if (kw == Kw::Cf)
            c.foregroundColor = color;
        else
            c.backgroundColor = color;
        return;
    }
    case Kw::Super: c.superscript = 1; return;
    case Kw::Sub: c.superscript = -1; return;
    case Kw::NoSuperSub: c.superscript = 0; return;
    case Kw::Up: c.baselineOffset = (hasParameter ? parameter : 6) / 2.0; return;
    case Kw::Dn: c.baselineOffset = -(hasParameter ? parameter : 6) / 2.0; return;

    // \pard resets all paragraph formatting, including the list number and level.
    case Kw::Pard: p = ParagraphState{}; return;
    case Kw::Ql: p.alignment = TextAlignment::Left; return;
    case Kw::Qr: p.alignment = TextAlignment::Right; return;
    case Kw::Qc: p.alignment = TextAlignment::Center; return;
    case Kw::Qj: p.alignment = TextAlignment::Justified; return;
    case Kw::QNatural: p.alignment = TextAlignment::Natural; return;
    case Kw::TqNoAlign: p.alignment.reset(); return;
    case Kw::Li: p.leftIndent = parameter; return;
    case Kw::Ri: p.rightIndent = parameter; return;
    case Kw::Fi: p.firstIndent = parameter; return;
    case Kw::Sb: p.spaceBefore = parameter; return;
    case Kw::Sa: p.spaceAfter = parameter; return;
    case Kw::Sl: p.lineSpacing = parameter; return;
    case Kw::SlMult: p.lineSpacingMultiple = on; return;
    case Kw::Tqr: p.pendingTabAlignment = TextAlignment::Right; return;
    case Kw::Tqc: p.pendingTabAlignment = TextAlignment::Center; return;
    case Kw::Tx:
        if (!p.tabs)
            p.tabs = QList<TabStop>{};
        // At most 256 tab stops per paragraph; the pending alignment is reset even when a stop is
        // dropped.
        if (p.tabs->size() < kMaxTabStops)
            p.tabs->append(TabStop{parameter / 20.0, p.pendingTabAlignment});
        p.pendingTabAlignment = TextAlignment::Left;
        return;
    case Kw::RtlPar: p.direction = WritingDirection::RightToLeft; return;
    case Kw::Ls: p.listNumber = parameter; return;
    case Kw::Ilvl: p.listLevel = parameter; return;
    case Kw::LtrPar: p.direction = WritingDirection::LeftToRight; return;
    default:
        return;
    }
}

} // namespace

std::optional<AttributedString> RtfReader::read(const QByteArray &rtf, QString *errorText,
                                                const AttachmentResolver &resolver)
{
    // The size is checked before any parsing.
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
    // Past these checks reading always gives a result: malformed RTF still yields whatever text
    // was read.
    return parser.run();
}

bool RtfReader::looksLikeRtf(const QByteArray &data)
{
    QByteArrayView view(data);
    // A fixed three-byte prefix, then spaces, tabs and line breaks, may come before "{\rtf".
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    while (!view.isEmpty() && (view.front() == ' ' || view.front() == '\r' || view.front() == '\n' || view.front() == '\t'))
        view = view.sliced(1);
    return view.startsWith("{\\rtf");
}

} // namespace tq
