#include "archive/ArchiveClassRegistry.h"

#include <mutex>

namespace tq::archive {

ArchiveClassRegistry &ArchiveClassRegistry::global()
{
    static ArchiveClassRegistry registry;
    return registry;
}

void ArchiveClassRegistry::setAlias(const QString &alias, const QString &className)
{
    std::unique_lock lock(m_mutex);
    m_aliases.insert(alias, className);
}

void ArchiveClassRegistry::add(ArchiveClass entry)
{
    if (entry.classes.isEmpty())
        entry.classes = QStringList{entry.name};
    auto shared = std::make_shared<const ArchiveClass>(std::move(entry));
    std::unique_lock lock(m_mutex);
    if (auto old = m_byName.value(shared->name)) {
        if (auto it = m_byType.find(old->type); it != m_byType.end() && it->second == old)
            m_byType.erase(it);
    }
    m_byName.insert(shared->name, shared);
    m_byType.insert_or_assign(shared->type, shared);
}

void ArchiveClassRegistry::clear()
{
    std::unique_lock lock(m_mutex);
    m_byName.clear();
    m_byType.clear();
    m_aliases.clear();
}

std::shared_ptr<const ArchiveClass> ArchiveClassRegistry::byName(const QString &name) const
{
    std::shared_lock lock(m_mutex);
    if (auto entry = m_byName.value(name))
        return entry;
    const auto alias = m_aliases.constFind(name);
    if (alias == m_aliases.constEnd())
        return nullptr;
    return m_byName.value(alias.value());
}

std::shared_ptr<const ArchiveClass> ArchiveClassRegistry::byType(std::type_index type) const
{
    std::shared_lock lock(m_mutex);
    const auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

} // namespace tq::archive
