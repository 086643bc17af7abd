#pragma once

#include "archive/ArchiveClassRegistry.h"
#include "archive/ArchiveResult.h"
#include "archive/ClassList.h"
#include "archive/KeyedDecoder.h"

#include <QByteArray>

#include <memory>
#include <typeindex>

namespace tq::archive {

// Reads a keyed archive (binary or XML property list) in secure mode.
// Hostile input is expected: every inconsistency is an error, and the limits
// below bound the work and the memory one read may take.
class KeyedUnarchiver
{
public:
    struct Limits {
        qsizetype maxBytes = 256 * 1024 * 1024; // size of the file
        qsizetype maxObjects = 4'000'000;       // entries of "$objects"
        int maxDepth = 200;                     // objects nested inside objects
    };

    explicit KeyedUnarchiver(const ArchiveClassRegistry &registry = ArchiveClassRegistry::global());
    KeyedUnarchiver(const ArchiveClassRegistry &registry, Limits limits);

    // Reads the root object, which must be of class T and of a class in
    // rootClasses (by default T's archived name).
    template<class T>
    ArchiveResult<std::shared_ptr<T>> unarchive(const QByteArray &data) const
    {
        return unarchive<T>(data, ClassList{m_registry.className<T>()});
    }

    template<class T>
    ArchiveResult<std::shared_ptr<T>> unarchive(const QByteArray &data, const ClassList &rootClasses) const
    {
        ArchiveResult<std::shared_ptr<void>> result = unarchiveErased(data, rootClasses, typeid(T));
        if (!result)
            return result.error();
        return std::static_pointer_cast<T>(result.value());
    }

    ArchiveResult<std::shared_ptr<void>> unarchiveErased(const QByteArray &data, const ClassList &rootClasses,
                                                         std::type_index type) const;

private:
    const ArchiveClassRegistry &m_registry;
    Limits m_limits;
};

} // namespace tq::archive
