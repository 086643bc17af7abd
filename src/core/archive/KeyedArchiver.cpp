/*
 * Keeps a registry and limits, and for each archive call builds a fresh ArchiveWriter that writes
 * the type-erased root in the requested format.
 */
#include "archive/KeyedArchiver.h"

#include "archive/ArchiveWriter.h"

namespace tq::archive {

KeyedArchiver::KeyedArchiver(const ArchiveClassRegistry &registry) : m_registry(registry)
{
}

KeyedArchiver::KeyedArchiver(const ArchiveClassRegistry &registry, ArchiveLimits limits)
    : m_registry(registry), m_limits(limits)
{
}

ArchiveResult<QByteArray> KeyedArchiver::archiveErased(const void *root, std::type_index type, Format format) const
{
    // A new writer per call, so nothing carries over between calls.
    detail::ArchiveWriter writer(m_registry, m_limits);
    return writer.write(root, type, format);
}

} // namespace tq::archive
