// Attributed strings in keyed archives: NSAttributedString with its text,
// attribute dictionaries and run-length table, and the attribute values that
// rich-text templates carry (fonts, colours, paragraph styles, underline,
// strikethrough, links, baseline offset, superscript, attachments).

#include "archive/ArchiveReader.h"
#include "archive/ArchiveWriter.h"
#include "platform/Logger.h"
#include "richtext/AttributedString.h"

#include <plist/plist.h>

#include <cmath>

namespace tq::archive::detail {

namespace {

// Reads unsigned base-128 numbers, low groups first, as the run-length table
// of an attributed string stores them.
class VarintReader
{
public:
    explicit VarintReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_position >= m_bytes.size(); }

    std::optional<std::uint64_t> next()
    {
        std::uint64_t value = 0;
        int shift = 0;
        while (m_position < m_bytes.size()) {
            const auto byte = static_cast<unsigned char>(m_bytes[m_position++]);
            if (shift > 56)
                return std::nullopt;
            value |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return value;
            shift += 7;
        }
        return std::nullopt;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

void appendVarint(QByteArray &out, std::uint64_t value)
{
    while (value > 127) {
        out.append(static_cast<char>(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

void dropped(const QString &what)
{
    Logger::richText().debug([&] { return QStringLiteral("Archived text: dropped %1").arg(what); });
}

// Archived alignment numbers: left, right, centre, justified, natural.
std::optional<TextAlignment> alignmentFromArchive(qint64 value)
{
    switch (value) {
    case 0: return TextAlignment::Left;
    case 1: return TextAlignment::Right;
    case 2: return TextAlignment::Center;
    case 3: return TextAlignment::Justified;
    case 4: return TextAlignment::Natural;
    default: return std::nullopt;
    }
}

qint64 alignmentToArchive(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Left: return 0;
    case TextAlignment::Right: return 1;
    case TextAlignment::Center: return 2;
    case TextAlignment::Justified: return 3;
    case TextAlignment::Natural: return 4;
    }
    return 4;
}

// Style words that end a PostScript font name ("Helvetica-BoldOblique").
bool isStyleSuffix(QString suffix)
{
    static const char *const words[] = {"ultralight", "extralight", "semibold", "demibold", "extrabold", "ultrabold",
                                        "condensed", "regular", "oblique", "italic", "medium", "normal", "heavy",
                                        "black", "light", "roman", "plain", "thin", "bold", "book", "mt", "ps"};
    suffix = suffix.toLower();
    if (suffix.isEmpty())
        return false;
    while (!suffix.isEmpty()) {
        bool matched = false;
        for (const char *word : words) {
            if (suffix.startsWith(QLatin1StringView(word))) {
                suffix.remove(0, qsizetype(strlen(word)));
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}

const QString kSystemFontName = QStringLiteral(".AppleSystemUIFont");

std::optional<QList<double>> parseComponents(const QByteArray &text)
{
    QByteArray cleaned = text;
    while (cleaned.endsWith('\0'))
        cleaned.chop(1);
    QList<double> values;
    for (const QByteArray &part : cleaned.simplified().split(' ')) {
        if (part.isEmpty())
            continue;
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        values.append(std::clamp(value, 0.0, 1.0));
    }
    return values;
}

std::optional<QColor> namedCatalogColor(const QString &name)
{
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("textColor"), QColor(0, 0, 0)},
        {QStringLiteral("labelColor"), QColor(0, 0, 0)},
        {QStringLiteral("controlTextColor"), QColor(0, 0, 0)},
        {QStringLiteral("headerTextColor"), QColor(0, 0, 0)},
        {QStringLiteral("selectedTextColor"), QColor(0, 0, 0)},
        {QStringLiteral("textBackgroundColor"), QColor(255, 255, 255)},
        {QStringLiteral("controlBackgroundColor"), QColor(255, 255, 255)},
        {QStringLiteral("windowBackgroundColor"), QColor(236, 236, 236)},
        {QStringLiteral("secondaryLabelColor"), QColor(0, 0, 0, 128)},
        {QStringLiteral("tertiaryLabelColor"), QColor(0, 0, 0, 66)},
        {QStringLiteral("linkColor"), QColor(0, 104, 218)},
        {QStringLiteral("selectedTextBackgroundColor"), QColor(179, 215, 255)},
        {QStringLiteral("systemRedColor"), QColor(255, 59, 48)},
        {QStringLiteral("systemGreenColor"), QColor(40, 205, 65)},
        {QStringLiteral("systemBlueColor"), QColor(0, 122, 255)},
        {QStringLiteral("systemOrangeColor"), QColor(255, 149, 0)},
        {QStringLiteral("systemYellowColor"), QColor(255, 204, 0)},
        {QStringLiteral("systemGrayColor"), QColor(142, 142, 147)},
        {QStringLiteral("whiteColor"), QColor(255, 255, 255)},
        {QStringLiteral("blackColor"), QColor(0, 0, 0)},
        {QStringLiteral("clearColor"), QColor(0, 0, 0, 0)},
    };
    const auto it = colors.constFind(name);
    if (it == colors.constEnd())
        return std::nullopt;
    return it.value();
}

QString fileTypeForName(const QString &fileName)
{
    const QString extension = fileName.section(u'.', -1).toLower();
    if (extension == u"png")
        return QStringLiteral("public.png");
    if (extension == u"jpg" || extension == u"jpeg")
        return QStringLiteral("public.jpeg");
    if (extension == u"gif")
        return QStringLiteral("com.compuserve.gif");
    if (extension == u"tif" || extension == u"tiff")
        return QStringLiteral("public.tiff");
    if (extension == u"pdf")
        return QStringLiteral("com.adobe.pdf");
    if (extension == u"svg")
        return QStringLiteral("public.svg-image");
    if (extension == u"heic")
        return QStringLiteral("public.heic");
    return QStringLiteral("public.data");
}

QString fileNameForType(const QString &fileType)
{
    static const QHash<QString, QString> extensions = {
        {QStringLiteral("public.png"), QStringLiteral("png")},
        {QStringLiteral("public.jpeg"), QStringLiteral("jpeg")},
        {QStringLiteral("com.compuserve.gif"), QStringLiteral("gif")},
        {QStringLiteral("public.tiff"), QStringLiteral("tiff")},
        {QStringLiteral("com.adobe.pdf"), QStringLiteral("pdf")},
        {QStringLiteral("public.svg-image"), QStringLiteral("svg")},
        {QStringLiteral("public.heic"), QStringLiteral("heic")},
    };
    const QString extension = extensions.value(fileType, QStringLiteral("data"));
    return QStringLiteral("Attachment.") + extension;
}

} // namespace

// ---------------------------------------------------------------- reading

std::optional<AttributedString> ArchiveReader::attributedStringAt(std::uint32_t index, const ClassInfo &info)
{
    // Returns nothing for any class other than the attributed-string builtin, so callers can try
    // this reader on any object.
    if (info.builtin != Builtin::AttributedString)
        return std::nullopt;
    // Kept from the second use on: most texts are used once.
    Slot &entry = slot(index);
    // A slot is marked seen only after a successful read. The first read is therefore never
    // cached, the second read stores a copy, and the third and later reads return that copy.
    if (entry.seen) {
        if (auto it = m_attributedStrings.find(index); it != m_attributedStrings.end())
            return *it->second;
    }
    // enter and leave bracket the nested read; leave runs whether or not the read succeeded.
    if (!enter("NSAttributedString"))
        return std::nullopt;
    std::optional<AttributedString> result = readAttributedString(index);
    leave();
    // A failed read leaves the slot unseen, so a later request reads it again rather than finding
    // a stale entry.
    if (result && !failed()) {
        if (slot(index).seen)
            m_attributedStrings.emplace(index, std::make_shared<const AttributedString>(*result));
        slot(index).seen = true;
    }
    return result;
}

// Needs NSString. An NSAttributes dictionary alone applies to the whole text. NSAttributes as a
// list, together with NSAttributeInfo, gives runs. Any error is recorded through fail, and nullopt
// is returned.
std::optional<AttributedString> ArchiveReader::readAttributedString(std::uint32_t index)
{
    static const ClassList textClasses{cls::NSString};
    static const ClassList attributeListClasses{cls::NSArray, cls::NSDictionary};
    static const ClassList infoClasses{cls::NSData};
    const Node node = entryNode(index);

    // A missing or non-string text is corruption, because every other part of the object is
    // measured against it.
    const Ref textRef = resolve(field(node, "NSString"), "NSString");
    std::optional<QString> text;
    if (textRef.kind == RefKind::Object) {
        if (const ClassInfo *textInfo = admit(textRef.index, textClasses, "NSString"))
            text = stringAt(textRef.index, *textInfo);
    }
    if (!text) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("attributed string %1 has no text").arg(index));
        return std::nullopt;
    }

    const Ref attributesRef = resolve(field(node, "NSAttributes"), "NSAttributes");
    const Ref infoRef = resolve(field(node, "NSAttributeInfo"), "NSAttributeInfo");
    // Both references are resolved before this check, so an error from either one stops the read
    // here.
    if (failed())
        return std::nullopt;
    // An empty text or a missing NSAttributes yields plain text. No attribute object is read in
    // those cases.
    if (attributesRef.kind != RefKind::Object || text->isEmpty())
        return AttributedString(*text);
    const ClassInfo *attributesInfo = admit(attributesRef.index, attributeListClasses, "NSAttributes");
    if (!attributesInfo)
        return std::nullopt;

    // Without a run table, NSAttributes is read as a single dictionary, which is the form the
    // writer uses for a one-run text.
    if (infoRef.kind != RefKind::Object) {
        // One run: NSAttributes is the dictionary of the whole text.
        TextAttributes attributes;
        if (!readAttributes(attributesRef.index, attributes))
            return std::nullopt;
        return AttributedString(*text, attributes);
    }

    std::vector<std::uint32_t> runSlots;
    // With a run table, NSAttributes must yield a list of dictionary indexes, and the table refers
    // to them by position.
    if (!arrayElements(attributesRef.index, *attributesInfo, runSlots)) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("attributed string %1 has a run table but no attribute list").arg(index));
        return std::nullopt;
    }
    const ClassInfo *runInfo = admit(infoRef.index, infoClasses, "NSAttributeInfo");
    if (!runInfo)
        return std::nullopt;
    const std::optional<QByteArray> runs = dataAt(infoRef.index, *runInfo);
    if (!runs)
        return std::nullopt;

    // Built run by run from the front, which costs one step per run; each
    // attribute dictionary is read once, however many runs use it.
    std::vector<std::optional<TextAttributes>> runSlotAttributes(runSlots.size());
    AttributedString result;
    VarintReader reader(*runs);
    qsizetype position = 0;
    // The table is a series of varint pairs (length, list position). For example, the bytes 05 00
    // 06 01 on "Hello world" give "Hello" with dictionary 0 and " world" with dictionary 1.
    while (!reader.atEnd()) {
        const std::optional<std::uint64_t> length = reader.next();
        const std::optional<std::uint64_t> slot = reader.next();
        // The pair is rejected if it is incomplete, if it points past the dictionary list, or if
        // its length runs past the remaining text. Lengths count QString units, so a run can never
        // reach beyond the text.
        if (!length || !slot || *slot >= runSlots.size() || *length > std::uint64_t(text->size() - position)) {
            fail(ArchiveError::Code::Corrupt, QStringLiteral("attributed string %1 has a bad run table").arg(index));
            return std::nullopt;
        }
        // Slots are filled lazily, so a dictionary that no run uses is never read, and errors
        // inside it go unnoticed.
        std::optional<TextAttributes> &attributes = runSlotAttributes[*slot];
        if (!attributes) {
            TextAttributes read;
            if (!readAttributes(runSlots[*slot], read))
                return std::nullopt;
            attributes = std::move(read);
        }
        // Because each run is cut from position, runs stay contiguous and in table order. Gaps and
        // overlaps cannot occur.
        result.append(text->mid(position, qsizetype(*length)), *attributes);
        position += qsizetype(*length);
    }
    // Text the table does not reach has no attributes.
    result.append(text->mid(position));
    return result;
}

// Follows a reference and returns the class of its target. index is written only when the
// reference is an object; otherwise it keeps the caller's value and nullptr comes back.
const ClassInfo *ArchiveReader::attributeObject(Node value, const char *key, std::uint32_t &index)
{
    const Ref ref = resolve(value, key);
    if (ref.kind != RefKind::Object)
        return nullptr;
    index = ref.index;
    return classOf(ref.index, key);
}

// Fills attributes from one NSDictionary. Recognised key and class pairs set fields, unrecognised
// ones are logged as dropped, and false means an error has been recorded through fail.
bool ArchiveReader::readAttributes(std::uint32_t index, TextAttributes &attributes)
{
    static const ClassList keyClasses{cls::NSString};
    const ClassInfo *info = classOf(index, "NSAttributes");
    if (!info)
        return false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    // The error is raised here only if dictionaryEntries has not already recorded its own more
    // specific one.
    if (!dictionaryEntries(index, *info, entries)) {
        if (!failed())
            fail(ArchiveError::Code::Corrupt, QStringLiteral("attributes %1 are no dictionary").arg(index));
        return false;
    }
    for (const auto &[keyIndex, valueIndex] : entries) {
        // Index 0 is the keyed-archive null object. A pair with a null key or value carries
        // nothing and is skipped.
        if (keyIndex == 0 || valueIndex == 0)
            continue;
        // A key that is not a string fails the whole dictionary rather than only that entry.
        const ClassInfo *keyInfo = admit(keyIndex, keyClasses, "NSAttributes");
        if (!keyInfo)
            return false;
        const QString name = stringAt(keyIndex, *keyInfo).value_or(QString());
        const ClassInfo *valueInfo = classOf(valueIndex, "NSAttributes");
        if (!valueInfo)
            return false;
        const Builtin kind = valueInfo->builtin;
        const Node valueNode = entryNode(valueIndex);
        bool used = true;
        // Each key is honoured only with its expected value class. NSLink, for example, may be a
        // URL or a string, and any other class lands in the final branch as dropped.
        if (name == u"NSFont" && kind == Builtin::Font) {
            readFont(valueIndex, attributes);
        } else if ((name == u"NSColor" || name == u"NSBackgroundColor") && kind == Builtin::Color) {
            std::optional<QColor> color = readColor(valueIndex);
            if (!color)
                used = false;
            else if (name == u"NSColor")
                attributes.foregroundColor = color;
            else
                attributes.backgroundColor = color;
        } else if (name == u"NSParagraphStyle" && kind == Builtin::ParagraphStyle) {
            readParagraphStyle(valueIndex, attributes);
        } else if (name == u"NSUnderline" && kind == Builtin::Number) {
            // Any non-zero style number counts as underlined; the value is reduced to a flag.
            attributes.underline = integerOf(valueNode).value_or(0) != 0;
        } else if (name == u"NSStrikethrough" && kind == Builtin::Number) {
            attributes.strikethrough = integerOf(valueNode).value_or(0) != 0;
        } else if (name == u"NSBaselineOffset" && kind == Builtin::Number) {
            attributes.baselineOffset = numberOf(valueNode);
        } else if (name == u"NSSuperScript" && kind == Builtin::Number) {
            const qint64 value = integerOf(valueNode).value_or(0);
            // Clamped, so that an oversized archived number still fits in an int. For example,
            // 5000 becomes 1000.
            attributes.superscript = int(std::clamp<qint64>(value, -1000, 1000));
        } else if (name == u"NSLink" && kind == Builtin::Url) {
            if (auto url = urlAt(valueIndex, *valueInfo))
                attributes.link = QString::fromUtf8(url->toEncoded());
        } else if (name == u"NSLink" && kind == Builtin::String) {
            attributes.link = stringAt(valueIndex, *valueInfo);
        } else if (name == u"NSAttachment" && kind == Builtin::TextAttachment) {
            readAttachment(valueIndex, attributes);
        } else {
            used = false;
        }
        // The readers above record errors instead of returning them, so the error state is checked
        // after every entry.
        if (failed())
            return false;
        if (!used)
            dropped(QStringLiteral("the attribute \"%1\" (%2)").arg(name, valueInfo->name));
    }
    return true;
}

// Splits the archived font name into family and style and sets fontFamily, fontSize, bold and
// italic. A font without a name changes nothing.
void ArchiveReader::readFont(std::uint32_t index, TextAttributes &attributes)
{
    static const ClassList nameClasses{cls::NSString};
    const Node node = entryNode(index);
    QString name;
    const Ref nameRef = resolve(field(node, "NSName"), "NSName");
    if (nameRef.kind == RefKind::Object) {
        if (const ClassInfo *info = admit(nameRef.index, nameClasses, "NSName"))
            name = stringAt(nameRef.index, *info).value_or(QString());
    }
    const std::optional<double> size = numberValue(field(node, "NSSize"), "NSSize");
    // Errors from resolving NSName or NSSize end the read before any field is set.
    if (failed())
        return;
    if (name.isEmpty()) {
        dropped(QStringLiteral("a font without a name"));
        return;
    }

    QString family = name;
    QString style;
    // A leading dot marks the system font name the writer uses. The whole name becomes the style,
    // so a "Bold" or "Italic" appended to it still sets the flags.
    if (name.startsWith(u'.')) {
        // The system font: no family of its own.
        family.clear();
        style = name;
    } else if (const qsizetype dash = name.lastIndexOf(u'-'); dash > 0 && isStyleSuffix(name.mid(dash + 1))) {
        family = name.left(dash);
        style = name.mid(dash + 1);
    }
    if (!family.isEmpty())
        attributes.fontFamily = family;
    // Sizes that are missing, non-finite, not positive or 10000 or more are ignored, and the
    // earlier fontSize is kept.
    if (size && std::isfinite(*size) && *size > 0 && *size < 10000)
        attributes.fontSize = *size;
    // bold and italic are always assigned, false when the style is empty, unlike family and size,
    // which are set only when found.
    attributes.bold = style.contains(u"bold", Qt::CaseInsensitive) || style.contains(u"black", Qt::CaseInsensitive)
        || style.contains(u"heavy", Qt::CaseInsensitive);
    attributes.italic = style.contains(u"italic", Qt::CaseInsensitive) || style.contains(u"oblique", Qt::CaseInsensitive);
}

// Returns the colour of one NSColor object, following catalogue fallbacks recursively. nullopt
// means either an error recorded through fail or a colour this reader cannot read, which is
// logged.
std::optional<QColor> ArchiveReader::readColor(std::uint32_t index)
{
    Slot &entry = slot(index);
    // The slot stays Busy while its own fallbacks are read, so a fallback chain that returns to
    // this colour is reported as a cycle instead of recursing without end.
    if (entry.state == SlotState::Busy) {
        fail(ArchiveError::Code::ReferenceCycle, QStringLiteral("colour %1 is its own fallback").arg(index));
        return std::nullopt;
    }
    if (!enter("NSColor"))
        return std::nullopt;
    // Every path from here reaches the reset to Fresh below; an early return in between would
    // leave the slot marked Busy.
    entry.state = SlotState::Busy;
    static const ClassList dataClasses{cls::NSData};
    static const ClassList stringClasses{cls::NSString};
    const Node node = entryNode(index);
    // Components may be stored as inline data or as a reference to an NSData object; both are
    // parsed as text.
    auto componentsOf = [&](const char *key) -> std::optional<QList<double>> {
        const Node value = field(node, key);
        if (value == kNoNode)
            return std::nullopt;
        std::optional<QByteArray> bytes;
        if (list().type(value) == BinaryPlistReader::Type::Data) {
            bytes = list().data(value).toByteArray();
        } else if (const Ref ref = resolve(value, key); ref.kind == RefKind::Object) {
            if (const ClassInfo *info = admit(ref.index, dataClasses, key))
                bytes = dataAt(ref.index, *info);
        }
        if (!bytes)
            return std::nullopt;
        return parseComponents(*bytes);
    };

    std::optional<QColor> color;
    // A missing colour space counts as 0 and falls to the last branch.
    const qint64 space = integerValue(field(node, "NSColorSpace"), "NSColorSpace").value_or(0);
    // The archived fallback colour is tried first. A known catalogue name is used only when no
    // fallback gives a colour and no error has occurred.
    if (space == 6) {
        // A catalogue colour: its archived fallback, else a known name.
        std::uint32_t fallback = 0;
        const ClassInfo *fallbackInfo = attributeObject(field(node, "NSColor"), "NSColor", fallback);
        if (fallbackInfo && fallbackInfo->builtin == Builtin::Color)
            color = readColor(fallback);
        if (!color && !failed()) {
            const Ref nameRef = resolve(field(node, "NSColorName"), "NSColorName");
            if (nameRef.kind == RefKind::Object) {
                if (const ClassInfo *info = admit(nameRef.index, stringClasses, "NSColorName"))
                    color = namedCatalogColor(stringAt(nameRef.index, *info).value_or(QString()));
            }
        }
    } else if (space == 5) {
        // Four values give the colour, and a fifth, if present, gives alpha. For example, "0 1 1
        // 0" is cyan, fully opaque.
        if (auto cmyk = componentsOf("NSCMYK"); cmyk && cmyk->size() >= 4)
            color = QColor::fromCmykF(float((*cmyk)[0]), float((*cmyk)[1]), float((*cmyk)[2]), float((*cmyk)[3]),
                                      cmyk->size() > 4 ? float((*cmyk)[4]) : 1.0f);
    } else {
        // NSRGB, then NSWhite, then NSComponents, taking the first that parses with enough values.
        // "1 0 0 0.5" gives half-transparent red, and NSWhite "0.5" gives opaque mid grey.
        if (auto rgb = componentsOf("NSRGB"); rgb && rgb->size() >= 3) {
            color = QColor::fromRgbF(float((*rgb)[0]), float((*rgb)[1]), float((*rgb)[2]),
                                     rgb->size() > 3 ? float((*rgb)[3]) : 1.0f);
        } else if (auto white = componentsOf("NSWhite"); white && !white->isEmpty()) {
            const float grey = float((*white)[0]);
            color = QColor::fromRgbF(grey, grey, grey, white->size() > 1 ? float((*white)[1]) : 1.0f);
        } else if (auto components = componentsOf("NSComponents"); components && components->size() >= 3) {
            color = QColor::fromRgbF(float((*components)[0]), float((*components)[1]), float((*components)[2]),
                                     components->size() > 3 ? float((*components)[3]) : 1.0f);
        }
    }
    entry.state = SlotState::Fresh;
    leave();
    // The slot is released and the level left before this check, so an error still leaves
    // consistent reader state.
    if (failed())
        return std::nullopt;
    if (!color)
        dropped(QStringLiteral("a colour it cannot read (colour space %1)").arg(space));
    return color;
}

// Copies paragraph settings into attributes. Missing keys leave the fields as they were, and
// non-finite numbers are ignored.
void ArchiveReader::readParagraphStyle(std::uint32_t index, TextAttributes &attributes)
{
    const Node node = entryNode(index);
    auto number = [&](const char *key) -> std::optional<double> {
        const std::optional<double> value = numberValue(field(node, key), key);
        if (value && !std::isfinite(*value))
            return std::nullopt;
        return value;
    };
    // An alignment number outside 0 to 4 assigns an empty alignment. It does not keep an earlier
    // value.
    if (const Node alignment = field(node, "NSAlignment"); alignment != kNoNode)
        attributes.alignment = alignmentFromArchive(integerValue(alignment, "NSAlignment").value_or(-1));
    if (auto value = number("NSHeadIndent"))
        attributes.headIndent = value;
    if (auto value = number("NSTailIndent"))
        attributes.tailIndent = value;
    if (auto value = number("NSFirstLineHeadIndent"))
        attributes.firstLineHeadIndent = value;
    if (auto value = number("NSParagraphSpacingBefore"))
        attributes.paragraphSpacingBefore = value;
    if (auto value = number("NSParagraphSpacing"))
        attributes.paragraphSpacingAfter = value;
    if (auto value = number("NSLineHeightMultiple"))
        attributes.lineHeightMultiple = value;
    // Stored one above the direction's value: 1 left to right, 2 right to
    // left; a natural direction is not stored.
    if (const Node direction = field(node, "NSWritingDirection"); direction != kNoNode) {
        switch (integerValue(direction, "NSWritingDirection").value_or(0)) {
        case 1: attributes.baseWritingDirection = WritingDirection::LeftToRight; break;
        case 2: attributes.baseWritingDirection = WritingDirection::RightToLeft; break;
        default: break;
        }
    }

    // Tab stops are optional. A missing or non-array NSTabStops, or one whose elements cannot be
    // listed, leaves tabStops unchanged.
    std::uint32_t tabsIndex = 0;
    const ClassInfo *tabsInfo = attributeObject(field(node, "NSTabStops"), "NSTabStops", tabsIndex);
    if (!tabsInfo || tabsInfo->builtin != Builtin::Array)
        return;
    std::vector<std::uint32_t> tabs;
    if (!arrayElements(tabsIndex, *tabsInfo, tabs))
        return;
    QList<TabStop> stops;
    for (std::uint32_t tab : tabs) {
        if (tab == 0)
            continue;
        const ClassInfo *tabInfo = classOf(tab, "NSTabStops");
        // A class lookup failure abandons the whole tab list rather than skipping that tab.
        if (!tabInfo)
            return;
        if (tabInfo->builtin != Builtin::TextTab) {
            dropped(QStringLiteral("a tab stop of class %1").arg(tabInfo->name));
            continue;
        }
        const Node tabNode = entryNode(tab);
        TabStop stop;
        // A missing or non-finite location becomes 0.
        stop.location = numberValue(field(tabNode, "NSLocation"), "NSLocation").value_or(0);
        if (!std::isfinite(stop.location))
            stop.location = 0;
        if (const Node alignment = field(tabNode, "NSTextAlignment"); alignment != kNoNode) {
            // The newer key wins whenever it is present, and an unknown number there becomes Left.
            stop.alignment = alignmentFromArchive(integerValue(alignment, "NSTextAlignment").value_or(0))
                                 .value_or(TextAlignment::Left);
        } else {
            // Older archives: the tab type (left, right, centre, decimal).
            switch (integerValue(field(tabNode, "NSType"), "NSType").value_or(0)) {
            case 1: stop.alignment = TextAlignment::Right; break;
            case 2: stop.alignment = TextAlignment::Center; break;
            // The decimal tab type has no alignment of its own here, so it is read as Right.
            case 3: stop.alignment = TextAlignment::Right; break;
            default: stop.alignment = TextAlignment::Left; break;
            }
        }
        stops.append(stop);
    }
    // After an error, no list is stored. An archived empty array stores an empty list, which is
    // distinct from no list.
    if (!failed())
        attributes.tabStops = stops;
}

// Reads an attachment's data and file type into attributes.attachment. Contents that are not an
// NSData object are recorded as dropped or as a failure, and no attachment is set.
void ArchiveReader::readAttachment(std::uint32_t index, TextAttributes &attributes)
{
    static const ClassList dataClasses{cls::NSData};
    static const ClassList stringClasses{cls::NSString};
    const Node node = entryNode(index);
    const Ref contentsRef = resolve(field(node, "NS.contents"), "NS.contents");
    // Both references are resolved before the contents check, so an error in either is seen by the
    // failed checks that follow.
    const Ref typeRef = resolve(field(node, "NS.fileType"), "NS.fileType");
    if (contentsRef.kind != RefKind::Object) {
        if (!failed())
            dropped(QStringLiteral("an attachment without contents (file wrapper or image)"));
        return;
    }
    std::optional<QByteArray> contents;
    if (const ClassInfo *info = admit(contentsRef.index, dataClasses, "NS.contents"))
        contents = dataAt(contentsRef.index, *info);
    QString fileType;
    if (typeRef.kind == RefKind::Object) {
        if (const ClassInfo *info = admit(typeRef.index, stringClasses, "NS.fileType"))
            fileType = stringAt(typeRef.index, *info).value_or(QString());
    }
    // A missing or unreadable file type is not an error: the file name then falls back to
    // "Attachment.data".
    if (!contents || failed())
        return;
    TextAttachment attachment;
    // Only the type survives archiving, so the name is rebuilt from it. A stored "public.jpeg"
    // reads back as "Attachment.jpeg".
    attachment.fileName = fileNameForType(fileType);
    attachment.data = *contents;
    attributes.attachment = attachment;
}

// ---------------------------------------------------------------- writing

std::uint64_t ArchiveWriter::attributedStringUid(const AttributedString &text)
{
    // Writes the text as NSAttributedString, in the forms readAttributedString accepts: the text
    // alone, one dictionary, or a list of dictionaries with a varint run table. The return value
    // is the object's uid.
    enterLevel();
    const Frame frame = beginObject(Platform::NSAttributedString);
    setUid(frame.first, "NSString", stringUid(text.text()));
    const QList<AttributeRun> &runs = text.runs();
    // With no runs, the reader returns the text unstyled, so nothing further needs writing.
    if (text.isEmpty() || runs.isEmpty()) {
        // No attributes.
    } else if (runs.size() == 1) {
        setUid(frame.first, "NSAttributes", attributesUid(runs.first().attributes));
    } else {
        QList<const TextAttributes *> distinct;
        std::vector<std::uint64_t> runSlots;
        QByteArray table;
        // Runs with equal attributes share one dictionary. Runs A(5), B(6), A(3) give two
        // dictionaries and the table bytes 05 00 06 01 03 00.
        for (const AttributeRun &run : runs) {
            qsizetype slot = -1;
            for (qsizetype i = 0; i < distinct.size(); ++i) {
                // The search is linear over the distinct dictionaries found so far, and they are
                // compared by value rather than by identity.
                if (*distinct[i] == run.attributes) {
                    slot = i;
                    break;
                }
            }
            if (slot < 0) {
                slot = distinct.size();
                // distinct holds pointers into runs, which stays alive and unchanged for the whole
                // loop.
                distinct.append(&run.attributes.get());
                runSlots.push_back(attributesUid(run.attributes));
            }
            // Lengths are written as stored in the run. The reader rejects the table if their sum
            // exceeds the text length.
            appendVarint(table, std::uint64_t(run.length));
            appendVarint(table, std::uint64_t(slot));
        }
        setUid(frame.first, "NSAttributes", arrayUid(runSlots));
        setUid(frame.first, "NSAttributeInfo", dataUid(table));
    }
    endObject(frame);
    leaveLevel();
    return frame.uid;
}

// Writes one NSDictionary holding only the attributes that are set, in a fixed key order. The key
// strings and value objects are written before the dictionary itself.
std::uint64_t ArchiveWriter::attributesUid(const TextAttributes &attributes)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
    auto add = [&](const char *name, std::uint64_t value) {
        entries.emplace_back(stringUid(QString::fromLatin1(name)), value);
    };
    // Any font field that is set, even bold set to false, writes a full font object with defaults
    // for the rest.
    if (attributes.fontFamily || attributes.fontSize || attributes.bold || attributes.italic)
        add("NSFont", fontUid(attributes));
    if (attributes.foregroundColor)
        add("NSColor", colorUid(*attributes.foregroundColor));
    if (attributes.backgroundColor)
        add("NSBackgroundColor", colorUid(*attributes.backgroundColor));
    if (!attributes.paragraphAttributes().isEmpty())
        add("NSParagraphStyle", paragraphStyleUid(attributes));
    // A set flag is written as 0 or 1, so an explicit false survives a round trip as a number,
    // which reads back as false.
    if (attributes.underline)
        add("NSUnderline", integerUid(*attributes.underline ? 1 : 0));
    if (attributes.strikethrough)
        add("NSStrikethrough", integerUid(*attributes.strikethrough ? 1 : 0));
    if (attributes.link)
        add("NSLink", urlUid(QUrl(*attributes.link)));
    if (attributes.baselineOffset)
        add("NSBaselineOffset", numberUid(*attributes.baselineOffset));
    if (attributes.superscript)
        add("NSSuperScript", integerUid(*attributes.superscript));
    if (attributes.attachment)
        add("NSAttachment", attachmentUid(*attributes.attachment));
    // An empty link would have written "$null"; such entries are left out.
    std::erase_if(entries, [](const auto &entry) { return entry.second == 0; });
    return dictionaryUid(entries);
}

// Builds a font name that readFont splits back into the same family and flags, and a missing size
// is written as 12.
std::uint64_t ArchiveWriter::fontUid(const TextAttributes &attributes)
{
    const bool bold = attributes.bold.value_or(false);
    const bool italic = attributes.italic.value_or(false);
    QString name;
    // No family gives the system font name with "Bold" and "Italic" appended without a dash. The
    // reader's leading-dot branch finds them in the whole name.
    if (!attributes.fontFamily || attributes.fontFamily->isEmpty()) {
        name = kSystemFontName;
        if (bold)
            name += QStringLiteral("Bold");
        if (italic)
            name += QStringLiteral("Italic");
    } else {
        name = *attributes.fontFamily;
        // The suffixes are style words that isStyleSuffix accepts. "Helvetica" with bold and
        // italic becomes "Helvetica-BoldItalic", which reads back as Helvetica, bold and italic.
        if (bold && italic)
            name += QStringLiteral("-BoldItalic");
        else if (bold)
            name += QStringLiteral("-Bold");
        else if (italic)
            name += QStringLiteral("-Italic");
    }
    const Frame frame = beginObject(Platform::NSFont);
    setUid(frame.first, "NSName", stringUid(name));
    set(frame.first, "NSSize", PlistTree::Value::real(attributes.fontSize.value_or(12.0)));
    set(frame.first, "NSfFlags", PlistTree::Value::integer(16));
    endObject(frame);
    return frame.uid;
}

// Every colour is written as RGB text data, whatever its original spec, so catalogue names and
// CMYK are not kept on writing.
std::uint64_t ArchiveWriter::colorUid(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Nine significant digits are used, and alpha is added only when the colour is not opaque.
    // QColor(255, 0, 0, 128) becomes "1 0 0 0.501960784" followed by a NUL.
    QByteArray components = QByteArray::number(rgb.redF(), 'g', 9) + ' ' + QByteArray::number(rgb.greenF(), 'g', 9)
        + ' ' + QByteArray::number(rgb.blueF(), 'g', 9);
    if (rgb.alpha() != 255)
        components += ' ' + QByteArray::number(rgb.alphaF(), 'g', 9);
    // The trailing NUL is stripped again by parseComponents when reading.
    components.append('\0');
    enterLevel();
    const Frame frame = beginObject(Platform::NSColor);
    set(frame.first, "NSColorSpace", PlistTree::Value::integer(1));
    set(frame.first, "NSRGB", PlistTree::Value::data(m_tree.data(components)));
    endObject(frame);
    leaveLevel();
    return frame.uid;
}

// Writes NSParagraphStyle with only the fields that are set, plus NSTabStops whenever a tab list
// exists, including an empty one.
std::uint64_t ArchiveWriter::paragraphStyleUid(const TextAttributes &attributes)
{
    // Tab objects are written before this frame opens, so each NSTextTab is finished before the
    // style object begins.
    std::vector<std::uint64_t> tabs;
    if (attributes.tabStops) {
        for (const TabStop &tab : *attributes.tabStops)
            tabs.push_back(textTabUid(tab));
    }
    const Frame frame = beginObject(Platform::NSParagraphStyle);
    if (attributes.alignment)
        set(frame.first, "NSAlignment", PlistTree::Value::integer(std::uint64_t(alignmentToArchive(*attributes.alignment))));
    auto number = [&](const char *key, const std::optional<double> &value) {
        if (value)
            set(frame.first, key, PlistTree::Value::real(*value));
    };
    number("NSHeadIndent", attributes.headIndent);
    number("NSTailIndent", attributes.tailIndent);
    number("NSFirstLineHeadIndent", attributes.firstLineHeadIndent);
    number("NSParagraphSpacingBefore", attributes.paragraphSpacingBefore);
    number("NSParagraphSpacing", attributes.paragraphSpacingAfter);
    number("NSLineHeightMultiple", attributes.lineHeightMultiple);
    // Mirrors the reader's numbering: 1 for left to right and 2 for right to left. A natural
    // direction writes no key.
    if (attributes.baseWritingDirection == WritingDirection::LeftToRight)
        set(frame.first, "NSWritingDirection", PlistTree::Value::integer(1));
    else if (attributes.baseWritingDirection == WritingDirection::RightToLeft)
        set(frame.first, "NSWritingDirection", PlistTree::Value::integer(2));
    if (attributes.tabStops)
        setUid(frame.first, "NSTabStops", arrayUid(tabs));
    endObject(frame);
    return frame.uid;
}

// Always writes NSTextAlignment, so the reader never falls back to the older NSType numbers for
// stops written here.
std::uint64_t ArchiveWriter::textTabUid(const TabStop &tab)
{
    const Frame frame = beginObject(Platform::NSTextTab);
    set(frame.first, "NSLocation", PlistTree::Value::real(tab.location));
    set(frame.first, "NSTextAlignment", PlistTree::Value::integer(std::uint64_t(alignmentToArchive(tab.alignment))));
    endObject(frame);
    return frame.uid;
}

// Contents and type are written before the attachment frame opens. Only the type derived from the
// extension is kept, not the file name itself.
std::uint64_t ArchiveWriter::attachmentUid(const TextAttachment &attachment)
{
    const std::uint64_t contents = dataUid(attachment.data);
    // The extension is matched case-insensitively, and unknown extensions or names without a dot
    // are written as "public.data".
    const std::uint64_t fileType = stringUid(fileTypeForName(attachment.fileName));
    const Frame frame = beginObject(Platform::NSTextAttachment);
    setUid(frame.first, "NS.contents", contents);
    setUid(frame.first, "NS.fileType", fileType);
    endObject(frame);
    return frame.uid;
}

} // namespace tq::archive::detail
