/*
 * Builds NSKeyedArchiver-shaped property lists node by node. The constructor lays down the top
 * dictionary: version, archiver name, an $objects array whose slot 0 is the "$null" string, and an
 * empty $top dictionary. Static helpers create loose nodes. add, addClass and addObject append
 * them to $objects and return their index, for use in uid references. setRoot then points $top's
 * root at an index, and binary or xml serializes the whole tree. The instance owns every node
 * handed to it and frees the tree on destruction.
 */
#pragma once

// Builds keyed archives by hand with libplist, for archives the codec would
// never write: other platforms' forms and broken ones.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <plist/plist.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace tq::test {

class RawArchive
{
public:
    // $top starts empty; until setRoot is called, the archive has no root entry.
    RawArchive()
    {
        m_top = plist_new_dict();
        plist_dict_set_item(m_top, "$version", plist_new_uint(100000));
        plist_dict_set_item(m_top, "$archiver", plist_new_string("NSKeyedArchiver"));
        m_objects = plist_new_array();
        plist_array_append_item(m_objects, plist_new_string("$null"));
        plist_dict_set_item(m_top, "$objects", m_objects);
        plist_t top = plist_new_dict();
        plist_dict_set_item(m_top, "$top", top);
    }
    // Copying is deleted because the destructor frees m_top, and a copy would free it a second
    // time.
    ~RawArchive() { plist_free(m_top); }
    RawArchive(const RawArchive &) = delete;
    RawArchive &operator=(const RawArchive &) = delete;

    static plist_t uid(std::uint64_t value) { return plist_new_uid(value); }
    static plist_t string(const char *text) { return plist_new_string(text); }
    // A negative value is stored as its two's-complement pattern, so -1 becomes
    // 0xFFFFFFFFFFFFFFFF.
    static plist_t integer(std::int64_t value) { return plist_new_uint(static_cast<std::uint64_t>(value)); }
    static plist_t real(double value) { return plist_new_real(value); }
    static plist_t data(const QByteArray &bytes)
    {
        return plist_new_data(bytes.constData(), static_cast<std::uint64_t>(bytes.size()));
    }
    static plist_t uids(std::initializer_list<std::uint64_t> values)
    {
        plist_t array = plist_new_array();
        for (std::uint64_t value : values)
            plist_array_append_item(array, plist_new_uid(value));
        return array;
    }
    // The dictionary takes ownership of every value. A repeated key replaces the earlier value.
    static plist_t dict(std::initializer_list<std::pair<const char *, plist_t>> entries)
    {
        plist_t node = plist_new_dict();
        for (const auto &[key, value] : entries)
            plist_dict_set_item(node, key, value);
        return node;
    }

    // Returns the new element's position. The first object added gets 1, because slot 0 holds
    // "$null".
    std::uint64_t add(plist_t node)
    {
        plist_array_append_item(m_objects, node);
        return plist_array_get_size(m_objects) - 1;
    }
    // An empty chain defaults to the class itself followed by NSObject, so addClass("Foo") stores
    // $classes ["Foo", "NSObject"]. An explicit chain is stored exactly as given.
    std::uint64_t addClass(const char *name, QStringList chain = {})
    {
        if (chain.isEmpty())
            chain = {QString::fromUtf8(name), QStringLiteral("NSObject")};
        plist_t classes = plist_new_array();
        for (const QString &entry : chain)
            plist_array_append_item(classes, plist_new_string(entry.toUtf8().constData()));
        return add(dict({{"$classname", string(name)}, {"$classes", classes}}));
    }
    // An object of class classIndex with the given keys.
    std::uint64_t addObject(std::uint64_t classIndex, std::initializer_list<std::pair<const char *, plist_t>> entries)
    {
        // $class is set after the entries, so it replaces any "$class" passed among them.
        plist_t node = dict(entries);
        plist_dict_set_item(node, "$class", uid(classIndex));
        return add(node);
    }
    // Overwrites a slot in place, so uids that already point to it now reach the new node. The
    // index is narrowed to 32 bits.
    void replaceObject(std::uint64_t index, plist_t node) { plist_array_set_item(m_objects, node, std::uint32_t(index)); }
    // The returned node is still owned by the archive.
    plist_t object(std::uint64_t index) const { return plist_array_get_item(m_objects, std::uint32_t(index)); }

    // Creates or replaces "root" under $top as a UID reference.
    void setRoot(std::uint64_t index) { plist_dict_set_item(plist_dict_get_item(m_top, "$top"), "root", uid(index)); }
    plist_t top() const { return m_top; }

    QByteArray binary() const
    {
        char *bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(m_top, &bytes, &length);
        QByteArray result(bytes, qsizetype(length));
        plist_to_bin_free(bytes);
        return result;
    }
    QByteArray xml() const
    {
        char *bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_xml(m_top, &bytes, &length);
        QByteArray result(bytes, qsizetype(length));
        plist_to_xml_free(bytes);
        return result;
    }

private:
    plist_t m_top;
    plist_t m_objects;
};

} // namespace tq::test
