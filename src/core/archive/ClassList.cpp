/*
 * Builds the list of accepted class names by packing each name's UTF-8 bytes into one character
 * buffer and recording an (offset, length) span per name. contains compares the text against each
 * span in turn, and names decodes the spans back into strings.
 */
#include "archive/ClassList.h"

namespace tq::archive {

ClassList::ClassList(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        add(QByteArrayView(name));
}

ClassList::ClassList(std::initializer_list<QString> names)
{
    for (const QString &name : names)
        add(name.toUtf8());
}

ClassList::ClassList(const QStringList &names)
{
    for (const QString &name : names)
        add(name.toUtf8());
}

void ClassList::add(QByteArrayView name)
{
    // The span is taken before the append, so its offset is the old buffer size. For example,
    // "NSArray" then "NSData" give (0, 7) and (7, 6), with no separator.
    m_spans.append({m_chars.size(), name.size()});
    m_chars.append(name.data(), name.size());
}

ClassList ClassList::inherited()
{
    ClassList list;
    // It holds no names, so isEmpty is true and contains is always false.
    list.m_inherited = true;
    return list;
}

bool ClassList::contains(const QString &className) const
{
    for (qsizetype i = 0; i < m_spans.size(); ++i) {
        // The first match returns. An empty list gives false.
        if (className == at(i))
            return true;
    }
    return false;
}

QStringList ClassList::names() const
{
    QStringList result;
    for (qsizetype i = 0; i < m_spans.size(); ++i)
        result.append(QString::fromUtf8(m_chars.constData() + m_spans[i].first, m_spans[i].second));
    return result;
}

} // namespace tq::archive
