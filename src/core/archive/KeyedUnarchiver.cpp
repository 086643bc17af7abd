/*
 * Creates a fresh ArchiveReader for each call and hands it the registry and limits held here.
 * Because of this, reads share no state and one const unarchiver can serve repeated calls.
 */
#include "archive/KeyedUnarchiver.h"

#include "archive/ArchiveReader.h"

namespace tq::archive {

KeyedUnarchiver::KeyedUnarchiver(const ArchiveClassRegistry &registry) : m_registry(registry)
{
}

KeyedUnarchiver::KeyedUnarchiver(const ArchiveClassRegistry &registry, Limits limits)
    : m_registry(registry), m_limits(limits)
{
}

ArchiveResult<std::shared_ptr<void>> KeyedUnarchiver::unarchiveErased(const QByteArray &data,
                                                                      const ClassList &rootClasses,
                                                                      std::type_index type) const
{
    detail::ArchiveReader reader(m_registry, m_limits);
    return reader.read(data, rootClasses, type);
}

} // namespace tq::archive
