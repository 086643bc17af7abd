#pragma once

// Internal to the codec: a compact property-list tree that writes itself as
// a binary property list ("bplist00").
//
// The archive writer builds one while it walks the object graph: values are
// 16-byte records, texts are interned once, containers are runs of items in
// large chunks. Nothing is allocated per node, and writing is a linear pass
// into one buffer of the exact size.

#include "archive/BinaryPlistReader.h"
#include "archive/LargeBlockAllocator.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tq::archive::detail {

class PlistTree
{
public:
    enum class Kind : std::uint8_t { String, Data, Integer, Real, Boolean, Uid, Date, Array, Dictionary };

    // A value: a scalar held in bits, or the id of a string, data block or
    // container of this tree.
    struct Value {
        Kind kind = Kind::Uid;
        std::uint64_t bits = 0;

        static Value string(std::uint32_t id) { return {Kind::String, id}; }
        static Value data(std::uint32_t id) { return {Kind::Data, id}; }
        // Signed values are kept as their unsigned bit pattern (a negative
        // number is written in 8 bytes), as readers expect.
        static Value integer(std::uint64_t value) { return {Kind::Integer, value}; }
        static Value real(double value);
        static Value boolean(bool value) { return {Kind::Boolean, value ? 1u : 0u}; }
        static Value uid(std::uint64_t value) { return {Kind::Uid, value}; }
        // Seconds since 2001-01-01 00:00 UTC.
        static Value date(double seconds);
        static Value array(std::uint32_t container) { return {Kind::Array, container}; }
        static Value dictionary(std::uint32_t container) { return {Kind::Dictionary, container}; }
    };

    // One item of a container; key (a string id) is used by dictionaries
    // only. 16 bytes: the value's parts are kept apart from Value's padding.
    struct Entry {
        std::uint64_t bits = 0;
        std::uint32_t key = 0;
        Kind kind = Kind::Uid;

        Entry() = default;
        Entry(std::uint32_t keyId, Value value) : bits(value.bits), key(keyId), kind(value.kind) { }
        Value value() const { return {kind, bits}; }
    };

    PlistTree();

    // The id of text; equal texts (dictionary keys included) share one id
    // and are written once. hash is hashOf(text).
    std::uint32_t string(const QString &text) { return string(text, hashOf(text)); }
    std::uint32_t string(const QString &text, std::size_t hash);
    // The id of text when it is already interned, else -1.
    std::int64_t findString(const QString &text, std::size_t hash) const;
    static std::size_t hashOf(const QString &text);
    // A dictionary key given as UTF-8; literals are looked up by address
    // first.
    std::uint32_t key(const char *utf8);

    // Data blocks are not shared: each call gives a new id. The first form
    // keeps a (shallow) copy of bytes, the second copies them.
    std::uint32_t data(const QByteArray &bytes);
    std::uint32_t data(const char *bytes, qsizetype size);

    // A container whose items are given later with setItems. A container
    // is meant to be referred to by one value; one referred to twice is
    // written twice.
    std::uint32_t newContainer();
    void setItems(std::uint32_t container, const Entry *items, std::size_t count);
    std::uint32_t array(const Value *items, std::size_t count);

    // What the binary property list of a tree holds, counted while it is
    // laid out, before any of it is written: the size of the file, its
    // objects, and the tree that BinaryPlistReader expands from it (its
    // Shape, the same figures open() adds up).
    struct Layout {
        std::uint64_t fileBytes = 0;
        std::uint64_t objects = 0;
        BinaryPlistReader::Shape expanded;
    };
    using Check = std::function<bool(const Layout &)>;

    // The binary property list with root as its top object. Equal strings
    // are written once; every other value, and every container, as often as
    // it occurs. Empty when the tree is too large for the format's
    // references, and when check (if given) refuses its layout; a tree in
    // which a container is referred to twice gives no layout to check and
    // is refused then.
    QByteArray toBinary(Value root, const Check &check = {}) const;

private:
    struct Container {
        const Entry *items = nullptr;
        std::uint32_t count = 0;
    };
    struct Blob {
        qsizetype offset = 0; // into m_bytes, or -1 for m_sharedBlobs[shared]
        qsizetype size = 0;
        std::uint32_t shared = 0;
    };
    struct KeySlot {
        const char *address = nullptr;
        std::uint32_t id = 0;
    };

    LargeVector<QString> m_strings;
    LargeVector<std::uint8_t> m_ascii;  // by string id
    LargeVector<std::size_t> m_hashes;  // by string id
    LargeVector<std::uint32_t> m_slots; // open addressing: string id + 1, 0 when free
    std::vector<KeySlot> m_keySlots;
    std::vector<QByteArray> m_keyTexts; // by key slot: the UTF-8 the address held

    LargeVector<Blob> m_blobs;
    std::vector<QByteArray> m_sharedBlobs;
    QByteArray m_bytes;

    // Room for count items that never moves: containers are carved from
    // chunks, so the tree grows without copying what it holds.
    Entry *allocate(std::size_t count);

    LargeVector<Container> m_containers;
    struct FreeBlock {
        void operator()(Entry *block) const;
    };
    std::vector<std::unique_ptr<Entry, FreeBlock>> m_chunks;
    Entry *m_chunkNext = nullptr;
    std::size_t m_chunkFree = 0;
};

} // namespace tq::archive::detail
