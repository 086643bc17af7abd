#include "archive/ArchiveWriter.h"

#include "archive/BinaryPlistWriter.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>

namespace tq::archive::detail {

namespace {

constexpr double kReferenceDateOffset = 978307200.0;
// Model graphs are shallow; a chain deeper than this is a runaway graph.
constexpr int kMaxEncodeDepth = 1000;

struct PlatformClass {
    const char *name;
    const char *super1;
};

constexpr PlatformClass kPlatformClasses[] = {
    {"NSDate", nullptr},
    {"NSUUID", nullptr},
    {"NSURL", nullptr},
    {"NSArray", nullptr},
    {"NSDictionary", nullptr},
    {"NSAttributedString", nullptr},
    {"NSFont", nullptr},
    {"NSColor", nullptr},
    {"NSParagraphStyle", nullptr},
    {"NSTextTab", nullptr},
    {"NSTextAttachment", nullptr},
};

plist_t newStringNode(const QString &text)
{
    // libplist keeps strings NUL-terminated: a U+0000 inside would cut the
    // text short, so it is stored as U+FFFD instead.
    QByteArray utf8 = text.toUtf8();
    if (utf8.contains('\0')) {
        QString cleaned = text;
        cleaned.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
        utf8 = cleaned.toUtf8();
    }
    return plist_new_string(utf8.constData());
}

} // namespace

ArchiveWriter::ArchiveWriter(const ArchiveClassRegistry &registry) : m_registry(registry)
{
    m_objects = plist_new_array();
    plist_array_append_item(m_objects, plist_new_string("$null"));
    m_count = 1;
}

ArchiveWriter::~ArchiveWriter()
{
    if (m_objects)
        plist_free(m_objects);
}

void ArchiveWriter::fail(const QString &detail)
{
    if (!m_error)
        m_error = ArchiveError(ArchiveError::Code::EncodingFailed, detail);
}

void ArchiveWriter::setUid(void *dict, const char *key, std::uint64_t uid)
{
    plist_dict_set_item(dict, key, plist_new_uid(uid));
}

std::uint64_t ArchiveWriter::appendObject(void *node)
{
    plist_array_append_item(m_objects, node);
    return m_count++;
}

std::uint64_t ArchiveWriter::classUid(const QString &name, const QStringList &classes)
{
    if (auto it = m_classes.constFind(name); it != m_classes.constEnd())
        return it.value();
    plist_t record = plist_new_dict();
    plist_t chain = plist_new_array();
    for (const QString &className : classes)
        plist_array_append_item(chain, newStringNode(className));
    plist_dict_set_item(record, "$classes", chain);
    plist_dict_set_item(record, "$classname", newStringNode(name));
    const std::uint64_t uid = appendObject(record);
    m_classes.insert(name, uid);
    return uid;
}

std::uint64_t ArchiveWriter::platformClassUid(Platform platform)
{
    std::uint64_t &uid = m_platformClasses[std::size_t(platform)];
    if (uid == 0) {
        const PlatformClass &info = kPlatformClasses[std::size_t(platform)];
        QStringList chain{QString::fromUtf8(info.name)};
        if (info.super1)
            chain << QString::fromUtf8(info.super1);
        chain << QStringLiteral("NSObject");
        uid = classUid(chain.first(), chain);
    }
    return uid;
}

std::uint64_t ArchiveWriter::newObject(Platform platform, void **dict)
{
    *dict = plist_new_dict();
    const std::uint64_t uid = appendObject(*dict);
    setUid(*dict, "$class", platformClassUid(platform));
    return uid;
}

std::uint64_t ArchiveWriter::newObject(const ArchiveClass &, void **dict)
{
    *dict = plist_new_dict();
    return appendObject(*dict);
}

std::uint64_t ArchiveWriter::stringUid(const QString &text)
{
    if (auto it = m_strings.constFind(text); it != m_strings.constEnd())
        return it.value();
    const std::uint64_t uid = appendObject(newStringNode(text));
    m_strings.insert(text, uid);
    return uid;
}

std::uint64_t ArchiveWriter::dataUid(const QByteArray &data)
{
    return appendObject(plist_new_data(data.constData(), static_cast<std::uint64_t>(data.size())));
}

std::uint64_t ArchiveWriter::numberUid(double value)
{
    return appendObject(plist_new_real(value));
}

std::uint64_t ArchiveWriter::integerUid(qint64 value)
{
    return appendObject(plist_new_uint(static_cast<std::uint64_t>(value)));
}

std::uint64_t ArchiveWriter::dateUid(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    void *dict = nullptr;
    const std::uint64_t uid = newObject(Platform::NSDate, &dict);
    const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
    plist_dict_set_item(dict, "NS.time", plist_new_real(seconds));
    return uid;
}

std::uint64_t ArchiveWriter::uuidUid(const QUuid &uuid)
{
    void *dict = nullptr;
    const std::uint64_t uid = newObject(Platform::NSUUID, &dict);
    const QByteArray bytes = uuid.toRfc4122();
    plist_dict_set_item(dict, "NS.uuidbytes", plist_new_data(bytes.constData(), static_cast<std::uint64_t>(bytes.size())));
    return uid;
}

std::uint64_t ArchiveWriter::urlUid(const QUrl &url)
{
    if (url.isEmpty())
        return 0;
    void *dict = nullptr;
    const std::uint64_t uid = newObject(Platform::NSURL, &dict);
    setUid(dict, "NS.base", 0);
    setUid(dict, "NS.relative", stringUid(QString::fromUtf8(url.toEncoded())));
    return uid;
}

std::uint64_t ArchiveWriter::arrayUid(const std::vector<std::uint64_t> &elements)
{
    void *dict = nullptr;
    const std::uint64_t uid = newObject(Platform::NSArray, &dict);
    plist_t objects = plist_new_array();
    for (std::uint64_t element : elements)
        plist_array_append_item(objects, plist_new_uid(element));
    plist_dict_set_item(dict, "NS.objects", objects);
    return uid;
}

std::uint64_t ArchiveWriter::dictionaryUid(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &entries)
{
    void *dict = nullptr;
    const std::uint64_t uid = newObject(Platform::NSDictionary, &dict);
    plist_t keys = plist_new_array();
    plist_t objects = plist_new_array();
    for (const auto &[key, value] : entries) {
        plist_array_append_item(keys, plist_new_uid(key));
        plist_array_append_item(objects, plist_new_uid(value));
    }
    plist_dict_set_item(dict, "NS.keys", keys);
    plist_dict_set_item(dict, "NS.objects", objects);
    return uid;
}

std::uint64_t ArchiveWriter::objectUid(const KeyedEncoder::ObjectRef &ref)
{
    if (!ref.object || failed())
        return 0;
    if (auto it = m_identities.find(ref.object); it != m_identities.end())
        return it->second;

    std::shared_ptr<const ArchiveClass> model;
    if (auto it = m_types.find(ref.type); it != m_types.end()) {
        model = it->second;
    } else {
        model = m_registry.byType(ref.type);
        m_types.emplace(ref.type, model);
    }
    if (!model) {
        fail(QStringLiteral("no archived class is registered for type '%1'").arg(QString::fromUtf8(ref.type.name())));
        return 0;
    }
    if (m_depth >= kMaxEncodeDepth) {
        fail(QStringLiteral("objects nested deeper than %1 levels").arg(kMaxEncodeDepth));
        return 0;
    }

    void *dict = nullptr;
    const std::uint64_t uid = newObject(*model, &dict);
    // "$class" first: readers look it up before any other key.
    setUid(dict, "$class", classUid(model->name, model->classes));
    // Registered before its keys are written, so that an object that refers
    // back to itself gets its own UID rather than endless copies.
    m_identities.emplace(ref.object, uid);
    ++m_depth;
    {
        KeyedEncoder encoder(*this, dict, model->name);
        model->encode(ref.object, encoder);
    }
    --m_depth;
    return uid;
}

ArchiveResult<QByteArray> ArchiveWriter::write(const void *root, std::type_index type, KeyedArchiver::Format format)
{
    if (!root)
        return ArchiveError(ArchiveError::Code::EncodingFailed, QStringLiteral("no root object"));
    const std::uint64_t rootUid = objectUid(KeyedEncoder::ObjectRef{root, type});
    if (failed())
        return *m_error;

    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "$version", plist_new_uint(100000));
    plist_dict_set_item(top, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_t topObjects = plist_new_dict();
    plist_dict_set_item(topObjects, "root", plist_new_uid(rootUid));
    plist_dict_set_item(top, "$top", topObjects);
    plist_dict_set_item(top, "$objects", m_objects);
    m_objects = nullptr; // owned by top now

    char *bytes = nullptr;
    std::uint32_t length = 0;
    QByteArray result;
    if (format == KeyedArchiver::Format::Xml) {
        plist_to_xml(top, &bytes, &length);
        if (bytes)
            result = QByteArray(bytes, static_cast<qsizetype>(length));
        plist_to_xml_free(bytes);
    } else {
        result = writeBinaryPlist(top);
    }
    plist_free(top);
    if (result.isEmpty())
        return ArchiveError(ArchiveError::Code::EncodingFailed, QStringLiteral("the property list could not be written"));
    return result;
}

} // namespace tq::archive::detail
