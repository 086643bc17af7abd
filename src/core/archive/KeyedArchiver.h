#pragma once

#include "archive/ArchiveClassRegistry.h"
#include "archive/ArchiveLimits.h"
#include "archive/ArchiveResult.h"
#include "archive/KeyedEncoder.h"

#include <QByteArray>

#include <memory>
#include <typeindex>

namespace tq::archive {

// Writes an object graph as a keyed archive ("$archiver" "NSKeyedArchiver",
// "$version" 100000, "$top" {"root": UID}, "$objects" starting with "$null").
// It writes only what a KeyedUnarchiver with the same limits reads again:
// the figures those limits bound are counted while the archive is made and
// checked before its bytes are handed out.
class KeyedArchiver
{
public:
    enum class Format { Binary, Xml };

    explicit KeyedArchiver(const ArchiveClassRegistry &registry = ArchiveClassRegistry::global());
    KeyedArchiver(const ArchiveClassRegistry &registry, ArchiveLimits limits);

    const ArchiveLimits &limits() const { return m_limits; }

    // Archives root (a registered model class) as the root object. Fails
    // when the graph holds an object of an unregistered class, and with
    // ArchiveError::Code::TooLargeToRead when the archive would exceed the
    // limits.
    template<class T>
    ArchiveResult<QByteArray> archive(const std::shared_ptr<T> &root, Format format = Format::Binary) const
    {
        return archiveErased(root.get(), typeid(T), format);
    }

    ArchiveResult<QByteArray> archiveErased(const void *root, std::type_index type, Format format) const;

private:
    const ArchiveClassRegistry &m_registry;
    ArchiveLimits m_limits;
};

} // namespace tq::archive
