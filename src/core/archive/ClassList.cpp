#include "archive/ClassList.h"

namespace tq::archive {

ClassList::ClassList(std::initializer_list<const char *> names)
{
    m_names.reserve(static_cast<qsizetype>(names.size()));
    for (const char *name : names)
        m_names.append(QString::fromUtf8(name));
}

ClassList::ClassList(std::initializer_list<QString> names) : m_names(names)
{
}

ClassList ClassList::inherited()
{
    ClassList list;
    list.m_inherited = true;
    return list;
}

bool ClassList::contains(const QString &className) const
{
    return m_names.contains(className);
}

} // namespace tq::archive
