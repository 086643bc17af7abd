#include "archive/ArchiveReader.h"

#include "archive/BinaryPlistWriter.h"
#include "archive/PropertyListGuard.h"
#include "richtext/AttributedString.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tq::archive::detail {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the reference date of NSDate.
constexpr double kReferenceDateOffset = 978307200.0;

QString keyText(const char *key)
{
    return key ? QString::fromUtf8(key) : QStringLiteral("root");
}

struct BuiltinClass {
    const char *name;
    Builtin builtin;
    const char *super1;
    const char *super2;
};

// Archived names of the platform classes the reader knows, with their
// superclasses as far as the accepted-class lists look at them.
constexpr BuiltinClass kBuiltins[] = {
    {"NSString", Builtin::String, nullptr, nullptr},
    {"NSMutableString", Builtin::String, "NSString", nullptr},
    {"NSNumber", Builtin::Number, "NSValue", nullptr},
    {"NSData", Builtin::Data, nullptr, nullptr},
    {"NSMutableData", Builtin::Data, "NSData", nullptr},
    {"NSDate", Builtin::Date, nullptr, nullptr},
    {"NSUUID", Builtin::Uuid, nullptr, nullptr},
    {"NSURL", Builtin::Url, nullptr, nullptr},
    {"NSArray", Builtin::Array, nullptr, nullptr},
    {"NSMutableArray", Builtin::Array, "NSArray", nullptr},
    {"NSDictionary", Builtin::Dictionary, nullptr, nullptr},
    {"NSMutableDictionary", Builtin::Dictionary, "NSDictionary", nullptr},
    {"NSAttributedString", Builtin::AttributedString, nullptr, nullptr},
    {"NSMutableAttributedString", Builtin::AttributedString, "NSAttributedString", nullptr},
    {"NSFont", Builtin::Font, nullptr, nullptr},
    {"NSColor", Builtin::Color, nullptr, nullptr},
    {"NSColorSpace", Builtin::ColorSpace, nullptr, nullptr},
    {"NSParagraphStyle", Builtin::ParagraphStyle, nullptr, nullptr},
    {"NSMutableParagraphStyle", Builtin::ParagraphStyle, "NSParagraphStyle", nullptr},
    {"NSTextTab", Builtin::TextTab, nullptr, nullptr},
    {"NSTextAttachment", Builtin::TextAttachment, nullptr, nullptr},
    {"NSNull", Builtin::Null, nullptr, nullptr},
};

const BuiltinClass *findBuiltin(const QString &name)
{
    for (const BuiltinClass &builtin : kBuiltins) {
        if (name == QLatin1StringView(builtin.name))
            return &builtin;
    }
    return nullptr;
}

} // namespace

ArchiveReader::ArchiveReader(const ArchiveClassRegistry &registry, const KeyedUnarchiver::Limits &limits)
    : m_registry(registry), m_limits(limits)
{
}

ArchiveReader::~ArchiveReader()
{
    // Objects built from the archive may hold each other; the reader only
    // holds references, so dropping them is enough.
    m_models.clear();
}

void ArchiveReader::fail(ArchiveError::Code code, const QString &detail)
{
    fail(ArchiveError(code, detail));
}

void ArchiveReader::fail(const ArchiveError &error)
{
    if (!m_error)
        m_error = error;
}

bool ArchiveReader::checkStructure(const QByteArray &data)
{
    if (data.isEmpty()) {
        fail(ArchiveError::Code::NotAPropertyList, QStringLiteral("empty data"));
        return false;
    }
    if (!m_limits.admitsBytes(std::uint64_t(data.size()))) {
        fail(ArchiveError::Code::LimitExceeded, QStringLiteral("the data is larger than %1 bytes").arg(m_limits.maxBytes));
        return false;
    }
    if (data.startsWith("bplist00")) {
        // The reader's limits are those of a libplist tree of the file, so
        // that every file that was once refused as too big still is.
        if (!m_list.open(data, binaryListLimits(std::uint64_t(data.size()), m_limits))) {
            fail(m_list.limitExceeded() ? ArchiveError::Code::LimitExceeded : ArchiveError::Code::NotAPropertyList,
                 m_list.problem());
            return false;
        }
        m_top = m_list.top();
        return true;
    }
    // XML: parsed by libplist once the guard has bounded its tree, then
    // read in the binary form.
    const PropertyListShape shape = checkXmlPropertyList(data, parseBudget(std::uint64_t(data.size())), m_limits.maxListDepth);
    if (!shape.ok) {
        fail(shape.limitExceeded ? ArchiveError::Code::LimitExceeded : ArchiveError::Code::NotAPropertyList,
             shape.problem);
        return false;
    }
    plist_t root = nullptr;
    plist_from_memory(data.constData(), static_cast<std::uint32_t>(data.size()), &root);
    if (root) {
        m_converted = writeBinaryPlist(root);
        plist_free(root);
    }
    BinaryPlistReader::Limits limits;
    limits.maxDepth = m_limits.maxListDepth + 1; // the containers and their values
    if (m_converted.isEmpty() || !m_list.open(m_converted, limits)) {
        fail(ArchiveError::Code::NotAPropertyList, QStringLiteral("not a property list"));
        return false;
    }
    m_top = m_list.top();
    return true;
}

bool ArchiveReader::loadArchive()
{
    const BinaryPlistReader &list = m_list;
    if (list.type(m_top) != BinaryPlistReader::Type::Dictionary) {
        fail(ArchiveError::Code::NotAnArchive, QStringLiteral("the property list is no dictionary"));
        return false;
    }
    const Node archiver = list.find(m_top, QLatin1StringView("$archiver"));
    if (!list.stringEquals(archiver, QLatin1StringView("NSKeyedArchiver"))) {
        fail(ArchiveError::Code::NotAnArchive, QStringLiteral("\"$archiver\" is not \"NSKeyedArchiver\""));
        return false;
    }
    const Node version = list.find(m_top, QLatin1StringView("$version"));
    if (list.type(version) != BinaryPlistReader::Type::Integer || list.integer(version) != 100000) {
        fail(ArchiveError::Code::NotAnArchive, QStringLiteral("\"$version\" is not 100000"));
        return false;
    }
    const Node objects = list.find(m_top, QLatin1StringView("$objects"));
    if (list.type(objects) != BinaryPlistReader::Type::Array) {
        fail(ArchiveError::Code::NotAnArchive, QStringLiteral("\"$objects\" is no array"));
        return false;
    }
    const std::uint32_t count = list.count(objects);
    if (!m_limits.admitsObjects(count)) {
        fail(ArchiveError::Code::LimitExceeded, QStringLiteral("more than %1 objects").arg(m_limits.maxObjects));
        return false;
    }
    if (count == 0) {
        fail(ArchiveError::Code::NotAnArchive, QStringLiteral("\"$objects\" is empty"));
        return false;
    }
    m_objects = std::make_unique<ZeroedBuffer<Node>>(count);
    for (std::uint32_t i = 0; i < count; ++i)
        (*m_objects)[i] = list.element(objects, i);
    if (!list.stringEquals(entryNode(0), QLatin1StringView("$null"))) {
        fail(ArchiveError::Code::NotAnArchive, QStringLiteral("\"$objects\" does not start with \"$null\""));
        return false;
    }
    m_slots = std::make_unique<ZeroedBuffer<Slot>>(count);
    return true;
}

std::optional<std::uint64_t> ArchiveReader::uidOf(Node node) const
{
    switch (m_list.type(node)) {
    case BinaryPlistReader::Type::Uid:
        return m_list.uid(node);
    case BinaryPlistReader::Type::Dictionary:
        // XML archives may spell a UID as <dict><key>CF$UID</key><integer>n</integer></dict>.
        if (m_list.count(node) == 1 && m_list.stringEquals(m_list.key(node, 0), QLatin1StringView("CF$UID"))) {
            const Node value = m_list.value(node, 0);
            if (m_list.type(value) == BinaryPlistReader::Type::Integer)
                return m_list.integer(value);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

ArchiveResult<std::shared_ptr<void>> ArchiveReader::read(const QByteArray &data, const ClassList &rootClasses,
                                                         std::type_index type)
{
    if (!checkStructure(data) || !loadArchive())
        return *m_error;

    const Node top = field(m_top, "$top");
    if (m_list.type(top) != BinaryPlistReader::Type::Dictionary) {
        fail(ArchiveError::Code::NotAnArchive, QStringLiteral("\"$top\" is no dictionary"));
        return *m_error;
    }
    const Ref root = resolve(field(top, "root"), "root");
    if (failed())
        return *m_error;
    if (root.kind != RefKind::Object) {
        fail(ArchiveError::Code::NoRootObject, QStringLiteral("the archive has no root object"));
        return *m_error;
    }
    const ClassInfo *info = classOf(root.index, "root");
    if (!info)
        return *m_error;
    bool accepted = false;
    for (const QString &name : info->chain)
        accepted = accepted || rootClasses.contains(name);
    if (!accepted || !info->model) {
        fail(ArchiveError::Code::WrongRootClass,
             QStringLiteral("the root object is of class '%1'; expected %2")
                 .arg(info->name, rootClasses.names().join(QStringLiteral(", "))));
        return *m_error;
    }
    m_contexts.push_back(&rootClasses);
    std::shared_ptr<void> object = modelAt(root.index, *info, rootClasses, type);
    m_contexts.pop_back();
    if (failed())
        return *m_error;
    if (!object) {
        fail(ArchiveError::Code::WrongRootClass, QStringLiteral("the root object could not be read as '%1'").arg(info->name));
        return *m_error;
    }
    return object;
}

ArchiveReader::Ref ArchiveReader::resolve(Node value, const char *key)
{
    Ref ref;
    if (value == kNoNode || failed())
        return ref;
    if (const auto uid = uidOf(value)) {
        if (*uid >= objectCount()) {
            fail(ArchiveError::Code::Corrupt, QStringLiteral("UID %1 for key '%2' is out of range").arg(*uid).arg(keyText(key)));
            return ref;
        }
        ref.index = static_cast<std::uint32_t>(*uid);
        ref.kind = *uid == 0 ? RefKind::Null : RefKind::Object;
        return ref;
    }
    ref.kind = RefKind::Inline;
    ref.node = value;
    return ref;
}

const ClassInfo *ArchiveReader::classRecord(std::uint32_t classIndex, const char *key)
{
    if (auto it = m_classes.find(classIndex); it != m_classes.end())
        return &it->second;
    const Node record = entryNode(classIndex);
    const Node nameNode = field(record, "$classname");
    if (m_list.type(nameNode) != BinaryPlistReader::Type::String) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("the class of the value for key '%1' is no class record").arg(keyText(key)));
        return nullptr;
    }
    const Node classes = field(record, "$classes");
    if (classes != kNoNode && m_list.type(classes) != BinaryPlistReader::Type::Array) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("the class record for key '%1' has no class list").arg(keyText(key)));
        return nullptr;
    }
    const QString archivedName = plainString(nameNode).value_or(QString());

    ClassInfo info;
    if (const BuiltinClass *builtin = findBuiltin(archivedName)) {
        info.name = archivedName;
        info.builtin = builtin->builtin;
        info.chain << archivedName;
        if (builtin->super1)
            info.chain << QString::fromUtf8(builtin->super1);
        if (builtin->super2)
            info.chain << QString::fromUtf8(builtin->super2);
        info.chain << QStringLiteral("NSObject");
    } else if (auto model = m_registry.byName(archivedName)) {
        info.name = model->name;
        info.chain = model->classes;
        if (!info.chain.contains(info.name))
            info.chain.prepend(info.name);
        info.model = std::move(model);
    } else {
        // Unknown classes are kept so that a list that accepts them by a
        // superclass still fails with a clear message.
        info.name = archivedName;
        info.chain << archivedName;
    }
    return &m_classes.emplace(classIndex, std::move(info)).first->second;
}

const ClassInfo *ArchiveReader::classOf(std::uint32_t index, const char *key)
{
    static const ClassInfo stringClass{QStringLiteral("NSString"), {QStringLiteral("NSString"), QStringLiteral("NSObject")},
                                       Builtin::String, nullptr};
    static const ClassInfo numberClass{QStringLiteral("NSNumber"),
                                       {QStringLiteral("NSNumber"), QStringLiteral("NSValue"), QStringLiteral("NSObject")},
                                       Builtin::Number, nullptr};
    static const ClassInfo dataClass{QStringLiteral("NSData"), {QStringLiteral("NSData"), QStringLiteral("NSObject")},
                                     Builtin::Data, nullptr};
    const Node node = entryNode(index);
    switch (m_list.type(node)) {
    case BinaryPlistReader::Type::String:
        return &stringClass;
    case BinaryPlistReader::Type::Integer:
    case BinaryPlistReader::Type::Real:
    case BinaryPlistReader::Type::Boolean:
        return &numberClass;
    case BinaryPlistReader::Type::Data:
        return &dataClass;
    case BinaryPlistReader::Type::Dictionary: {
        const auto classUid = uidOf(field(node, "$class"));
        if (!classUid) {
            fail(ArchiveError::Code::Corrupt, QStringLiteral("the object for key '%1' has no class").arg(keyText(key)));
            return nullptr;
        }
        if (*classUid == 0 || *classUid >= objectCount()) {
            fail(ArchiveError::Code::Corrupt, QStringLiteral("the class of the object for key '%1' is out of range").arg(keyText(key)));
            return nullptr;
        }
        return classRecord(static_cast<std::uint32_t>(*classUid), key);
    }
    default:
        fail(ArchiveError::Code::Corrupt, QStringLiteral("the object for key '%1' is of no archived kind").arg(keyText(key)));
        return nullptr;
    }
}

const ClassList &ArchiveReader::effective(const ClassList &classes) const
{
    if (classes.isInherited() && !m_contexts.empty())
        return *m_contexts.back();
    return classes;
}

const ClassInfo *ArchiveReader::admit(std::uint32_t index, const ClassList &classes, const char *key)
{
    if (failed())
        return nullptr;
    const ClassInfo *info = classOf(index, key);
    if (!info)
        return nullptr;
    const ClassList &accepted = effective(classes);
    for (const QString &name : info->chain) {
        if (accepted.contains(name)) {
            if (info->builtin == Builtin::None && !info->model) {
                fail(ArchiveError::Code::UnknownClass,
                     QStringLiteral("cannot decode object of class '%1' for key '%2'").arg(info->name, keyText(key)));
                return nullptr;
            }
            return info;
        }
    }
    fail(ArchiveError::Code::ClassNotAllowed,
         QStringLiteral("value for key '%1' was of unexpected class '%2'; allowed classes are [%3]")
             .arg(keyText(key), info->name, accepted.names().join(QStringLiteral(", "))));
    return nullptr;
}

bool ArchiveReader::enter(const char *what)
{
    if (failed())
        return false;
    if (!m_limits.admitsDepth(m_depth + 1)) {
        fail(ArchiveError::Code::LimitExceeded, QStringLiteral("objects nested deeper than %1 levels at '%2'").arg(m_limits.maxDepth).arg(keyText(what)));
        return false;
    }
    ++m_depth;
    return true;
}

KeyedDecoder ArchiveReader::decoderFor(std::uint32_t index, const QString &className)
{
    return KeyedDecoder(*this, entryNode(index), className);
}

std::optional<QString> ArchiveReader::plainString(Node node) const
{
    if (m_list.type(node) != BinaryPlistReader::Type::String)
        return std::nullopt;
    return m_list.string(node);
}

std::optional<QString> ArchiveReader::stringAt(std::uint32_t index, const ClassInfo &info)
{
    if (info.builtin != Builtin::String)
        return std::nullopt;
    Slot &entry = slot(index);
    if (entry.seen) {
        if (auto it = m_strings.find(index); it != m_strings.end())
            return it->second;
    }
    const Node node = entryNode(index);
    std::optional<QString> text;
    if (m_list.type(node) == BinaryPlistReader::Type::String) {
        text = m_list.string(node);
    } else {
        // NSMutableString (and NSString in some archives): "NS.string", or
        // UTF-8 bytes under "NS.bytes".
        Node inner = field(node, "NS.string");
        if (m_list.type(inner) == BinaryPlistReader::Type::String) {
            text = m_list.string(inner);
        } else if (inner = field(node, "NS.bytes"); m_list.type(inner) == BinaryPlistReader::Type::Data) {
            const QByteArrayView bytes = m_list.data(inner);
            text = QString::fromUtf8(bytes.data(), bytes.size());
        }
    }
    if (!text) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("string object %1 has no text").arg(index));
        return std::nullopt;
    }
    if (entry.seen)
        m_strings.emplace(index, *text);
    entry.seen = true;
    return text;
}

std::optional<QByteArray> ArchiveReader::dataAt(std::uint32_t index, const ClassInfo &info)
{
    if (info.builtin != Builtin::Data)
        return std::nullopt;
    Slot &entry = slot(index);
    if (entry.seen) {
        if (auto it = m_datas.find(index); it != m_datas.end())
            return it->second;
    }
    Node node = entryNode(index);
    if (m_list.type(node) == BinaryPlistReader::Type::Dictionary)
        node = field(node, "NS.data");
    if (m_list.type(node) != BinaryPlistReader::Type::Data) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("data object %1 has no bytes").arg(index));
        return std::nullopt;
    }
    QByteArray data = m_list.data(node).toByteArray();
    if (entry.seen)
        m_datas.emplace(index, data);
    entry.seen = true;
    return data;
}

std::optional<QDateTime> ArchiveReader::dateAt(std::uint32_t index, const ClassInfo &info)
{
    if (info.builtin != Builtin::Date)
        return std::nullopt;
    const std::optional<double> seconds = numberValue(field(entryNode(index), "NS.time"), "NS.time");
    // Roughly the years -270000 to 270000: what QDateTime can hold.
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > 8.5e15) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("date object %1 has no valid time").arg(index));
        return std::nullopt;
    }
    const double msecs = std::round((*seconds + kReferenceDateOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
}

std::optional<QUuid> ArchiveReader::uuidAt(std::uint32_t index, const ClassInfo &info)
{
    if (info.builtin != Builtin::Uuid)
        return std::nullopt;
    const QByteArrayView data = m_list.data(field(entryNode(index), "NS.uuidbytes"));
    if (data.size() != 16) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("UUID object %1 does not hold 16 bytes").arg(index));
        return std::nullopt;
    }
    return QUuid::fromRfc4122(data);
}

std::optional<QUrl> ArchiveReader::urlAt(std::uint32_t index, const ClassInfo &info)
{
    if (info.builtin != Builtin::Url)
        return std::nullopt;
    if (auto it = m_urls.find(index); it != m_urls.end())
        return it->second;
    Slot &entry = slot(index);
    if (entry.state == SlotState::Busy) {
        fail(ArchiveError::Code::ReferenceCycle, QStringLiteral("URL object %1 is its own base").arg(index));
        return std::nullopt;
    }
    if (!enter("NS.base"))
        return std::nullopt;
    entry.state = SlotState::Busy;
    static const ClassList stringClasses{cls::NSString};
    static const ClassList urlClasses{cls::NSURL};
    const Node node = entryNode(index);
    std::optional<QUrl> result;
    QString relative;
    const Ref relativeRef = resolve(field(node, "NS.relative"), "NS.relative");
    if (relativeRef.kind == RefKind::Object) {
        if (const ClassInfo *relativeInfo = admit(relativeRef.index, stringClasses, "NS.relative"))
            relative = stringAt(relativeRef.index, *relativeInfo).value_or(QString());
    } else if (!failed()) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("URL object %1 has no text").arg(index));
    }
    QUrl base;
    const Ref baseRef = resolve(field(node, "NS.base"), "NS.base");
    if (baseRef.kind == RefKind::Object) {
        if (const ClassInfo *baseInfo = admit(baseRef.index, urlClasses, "NS.base"))
            base = urlAt(baseRef.index, *baseInfo).value_or(QUrl());
    } else if (baseRef.kind == RefKind::Inline && !failed()) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("URL object %1 has a bad base").arg(index));
    }
    if (!failed()) {
        const QUrl url(relative);
        result = base.isEmpty() ? url : base.resolved(url);
        m_urls.emplace(index, *result);
    }
    entry.state = SlotState::Fresh;
    leave();
    return result;
}

std::shared_ptr<void> ArchiveReader::modelAt(std::uint32_t index, const ClassInfo &info, const ClassList &context,
                                             std::type_index type)
{
    if (!info.model || failed())
        return nullptr;
    Slot &entry = slot(index);
    if (entry.state == SlotState::Busy) {
        fail(ArchiveError::Code::ReferenceCycle, QStringLiteral("object %1 of class '%2' contains itself").arg(index).arg(info.name));
        return nullptr;
    }
    if (entry.state == SlotState::Fresh) {
        if (!enter("object"))
            return nullptr;
        entry.state = SlotState::Busy;
        m_contexts.push_back(&effective(context));
        std::shared_ptr<void> object;
        {
            KeyedDecoder decoder(*this, entryNode(index), info.name);
            object = info.model->decode(decoder);
        }
        m_contexts.pop_back();
        leave();
        m_models.push_back(std::move(object));
        slot(index).model = std::uint32_t(m_models.size());
        slot(index).state = SlotState::Done;
        if (failed())
            return nullptr;
    }
    if (info.model->type != type)
        return nullptr;
    const std::uint32_t model = slot(index).model;
    return model ? m_models[model - 1] : nullptr;
}

bool ArchiveReader::uidArray(Node array, std::vector<std::uint32_t> &out, const char *what)
{
    out.clear();
    if (m_list.type(array) != BinaryPlistReader::Type::Array) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("'%1' is no array").arg(keyText(what)));
        return false;
    }
    const std::uint32_t count = m_list.count(array);
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto uid = uidOf(m_list.element(array, i));
        if (!uid || *uid >= objectCount()) {
            fail(ArchiveError::Code::Corrupt, QStringLiteral("'%1' holds a bad reference").arg(keyText(what)));
            return false;
        }
        out.push_back(static_cast<std::uint32_t>(*uid));
    }
    return true;
}

bool ArchiveReader::arrayElements(std::uint32_t index, const ClassInfo &info, std::vector<std::uint32_t> &out)
{
    if (info.builtin != Builtin::Array)
        return false;
    return uidArray(field(entryNode(index), "NS.objects"), out, "NS.objects");
}

bool ArchiveReader::dictionaryEntries(std::uint32_t index, const ClassInfo &info,
                                      std::vector<std::pair<std::uint32_t, std::uint32_t>> &out)
{
    out.clear();
    if (info.builtin != Builtin::Dictionary)
        return false;
    std::vector<std::uint32_t> keys;
    std::vector<std::uint32_t> values;
    const Node node = entryNode(index);
    if (!uidArray(field(node, "NS.keys"), keys, "NS.keys") || !uidArray(field(node, "NS.objects"), values, "NS.objects"))
        return false;
    if (keys.size() != values.size()) {
        fail(ArchiveError::Code::Corrupt, QStringLiteral("dictionary object %1 has %2 keys for %3 values").arg(index).arg(keys.size()).arg(values.size()));
        return false;
    }
    out.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        out.emplace_back(keys[i], values[i]);
    return true;
}

Node ArchiveReader::scalarNode(Node value, const char *key)
{
    const Ref ref = resolve(value, key);
    if (ref.kind == RefKind::Inline)
        return ref.node;
    if (ref.kind == RefKind::Object)
        return entryNode(ref.index);
    return kNoNode;
}

std::optional<double> ArchiveReader::numberValue(Node value, const char *key)
{
    return numberOf(scalarNode(value, key));
}

std::optional<qint64> ArchiveReader::integerValue(Node value, const char *key)
{
    return integerOf(scalarNode(value, key));
}

std::optional<bool> ArchiveReader::boolValue(Node value, const char *key)
{
    return boolOf(scalarNode(value, key));
}

std::optional<double> ArchiveReader::numberOf(Node node) const
{
    switch (m_list.type(node)) {
    case BinaryPlistReader::Type::Real:
        return m_list.real(node);
    case BinaryPlistReader::Type::Integer:
        return static_cast<double>(static_cast<std::int64_t>(m_list.integer(node)));
    case BinaryPlistReader::Type::Boolean:
        return m_list.boolean(node) ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> ArchiveReader::integerOf(Node node) const
{
    switch (m_list.type(node)) {
    case BinaryPlistReader::Type::Integer:
        return static_cast<qint64>(m_list.integer(node));
    case BinaryPlistReader::Type::Boolean:
        return m_list.boolean(node) ? 1 : 0;
    case BinaryPlistReader::Type::Real: {
        const double real = m_list.real(node);
        // Truncates like a C cast, within range only.
        if (!std::isfinite(real) || real >= 9.2e18 || real <= -9.2e18)
            return std::nullopt;
        return static_cast<qint64>(real);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> ArchiveReader::boolOf(Node node) const
{
    switch (m_list.type(node)) {
    case BinaryPlistReader::Type::Boolean:
        return m_list.boolean(node);
    case BinaryPlistReader::Type::Integer:
        return m_list.integer(node) != 0;
    case BinaryPlistReader::Type::Real:
        return m_list.real(node) != 0.0;
    default:
        return std::nullopt;
    }
}

} // namespace tq::archive::detail
