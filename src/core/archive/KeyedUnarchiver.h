#pragma once

#include "archive/ArchiveClassRegistry.h"
#include "archive/ArchiveLimits.h"
#include "archive/ArchiveResult.h"
#include "archive/ClassList.h"
#include "archive/KeyedDecoder.h"

#include <QByteArray>

#include <memory>
#include <typeindex>

namespace tq::archive {

// Reads a keyed archive (binary or XML property list) in secure mode.
// Hostile input is expected: every inconsistency is an error, and the limits
// (ArchiveLimits) bound the work and the memory one read may take.
class KeyedUnarchiver
{
public:
    using Limits = ArchiveLimits;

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

    const Limits &limits() const { return m_limits; }

    ArchiveResult<std::shared_ptr<void>> unarchiveErased(const QByteArray &data, const ClassList &rootClasses,
                                                         std::type_index type) const;

private:
    const ArchiveClassRegistry &m_registry;
    Limits m_limits;
};

} // namespace tq::archive
