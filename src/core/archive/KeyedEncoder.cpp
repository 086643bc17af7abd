/*
 * Implements the per-key writes of one object being archived, each one storing into the writer's
 * frame for that object either an inline value or the UID of an object the writer creates. Every
 * method checks the writer's failure flag first and does nothing once a write has failed. Arrays
 * of models are built in three steps: beginElements returns a mark, addElement appends each
 * object's UID, and endElements turns those elements into an array UID stored under the key.
 */
#include "archive/KeyedEncoder.h"

#include "archive/ArchiveWriter.h"
#include "richtext/AttributedString.h"


namespace tq::archive {

using detail::ArchiveWriter;
using Value = detail::PlistTree::Value;

void KeyedEncoder::encodeString(const char *key, const QString &value)
{
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, m_writer.stringUid(value));
}

void KeyedEncoder::encodeInteger(const char *key, qint64 value)
{
    // A negative value is passed on as its two's-complement bit pattern, e.g. -1 as 2^64 - 1.
    if (!m_writer.failed())
        m_writer.set(m_frame, key, Value::integer(static_cast<std::uint64_t>(value)));
}

void KeyedEncoder::encodeDouble(const char *key, double value)
{
    if (!m_writer.failed())
        m_writer.set(m_frame, key, Value::real(value));
}

void KeyedEncoder::encodeBool(const char *key, bool value)
{
    if (!m_writer.failed())
        m_writer.set(m_frame, key, Value::boolean(value));
}

void KeyedEncoder::encodeData(const char *key, const QByteArray &value)
{
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, m_writer.dataUid(value));
}

void KeyedEncoder::encodeDate(const char *key, const QDateTime &value)
{
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, m_writer.dateUid(value));
}

void KeyedEncoder::encodeUuid(const char *key, const QUuid &value)
{
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, m_writer.uuidUid(value));
}

void KeyedEncoder::encodeUrl(const char *key, const QUrl &value)
{
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, m_writer.urlUid(value));
}

void KeyedEncoder::encodeAttributedString(const char *key, const AttributedString &value)
{
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, m_writer.attributedStringUid(value));
}

void KeyedEncoder::encodeNull(const char *key)
{
    // UID 0 is the "$null" entry that opens "$objects".
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, 0);
}

void KeyedEncoder::encodeStringArray(const char *key, const QStringList &values)
{
    if (m_writer.failed())
        return;
    std::vector<std::uint64_t> uids;
    uids.reserve(static_cast<std::size_t>(values.size()));
    for (const QString &value : values)
        uids.push_back(m_writer.stringUid(value));
    m_writer.setUid(m_frame, key, m_writer.arrayUid(uids));
}

void KeyedEncoder::encodeObjectRef(const char *key, const ObjectRef &ref)
{
    if (m_writer.failed())
        return;
    // objectUid can itself fail, for an unregistered class for example, so the flag is checked
    // again before its UID is stored.
    const std::uint64_t uid = m_writer.objectUid(ref);
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, uid);
}

void KeyedEncoder::encodeObjectArray(const char *key, const std::vector<ObjectRef> &refs)
{
    // The mark from beginElements is handed back to endElements so the writer can tell where this
    // array's elements begin.
    const std::size_t mark = beginElements();
    for (const ObjectRef &ref : refs)
        addElement(ref);
    endElements(key, mark);
}

std::size_t KeyedEncoder::beginElements()
{
    return m_writer.beginElements();
}

void KeyedEncoder::addElement(const ObjectRef &ref)
{
    // objectUid may fail partway through, and then later elements are skipped by this check.
    if (!m_writer.failed())
        m_writer.addElement(m_writer.objectUid(ref));
}

void KeyedEncoder::endElements(const char *key, std::size_t mark)
{
    if (m_writer.failed())
        return;
    m_writer.setUid(m_frame, key, m_writer.endElements(mark));
}

void KeyedEncoder::encodeObjectDictionary(const char *key, const std::vector<std::pair<QString, ObjectRef>> &entries)
{
    if (m_writer.failed())
        return;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> uids;
    uids.reserve(entries.size());
    // The key texts and value objects are written between enterLevel and leaveLevel, and
    // leaveLevel is reached even when a write fails.
    m_writer.enterLevel();
    for (const auto &[name, ref] : entries) {
        const std::uint64_t keyUid = m_writer.stringUid(name);
        uids.emplace_back(keyUid, m_writer.objectUid(ref));
    }
    m_writer.leaveLevel();
    if (!m_writer.failed())
        m_writer.setUid(m_frame, key, m_writer.dictionaryUid(uids));
}

QString KeyedEncoder::className() const
{
    // m_className points at a string held by the class registry, so it must outlive this encoder.
    return *m_className;
}

} // namespace tq::archive
