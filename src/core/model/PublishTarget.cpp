/*
 * Constructors and the two observed setters of a publish target. setTrash and setPublish send
 * objectWillChange before storing the value; the other setters, in the header, assign without a
 * signal.
 */
#include "PublishTarget.h"

namespace tq {

PublishTarget::PublishTarget() : m_id(QUuid::createUuid()), m_templateID(QUuid::createUuid()) {}

PublishTarget::PublishTarget(bool trash, const QUuid &templateID, bool publish, const QString &type,
                             const QString &language, const QUrl &url, const QString &fileName)
    : m_id(QUuid::createUuid()), m_trash(trash), m_publish(publish), m_type(type), m_templateID(templateID),
      m_language(language), m_destinationURL(QUrl(QStringLiteral("UNDEFINED"))), m_fileName(fileName), m_url(url)
{
}

// Takes id and destination exactly as given and leaves url() empty.
PublishTarget::PublishTarget(const QUuid &id, bool trash, const QUuid &templateID, bool publish, const QString &type,
                             const QString &language, const std::optional<QUrl> &destinationURL,
                             const QString &fileName)
    : m_id(id), m_trash(trash), m_publish(publish), m_type(type), m_templateID(templateID), m_language(language),
      m_destinationURL(destinationURL), m_fileName(fileName)
{
}

// The signal goes out before the assignment, so listeners still read the old value; it is sent
// even when the value does not change.
void PublishTarget::setTrash(bool value)
{
    objectWillChange.send();
    m_trash = value;
}

void PublishTarget::setPublish(bool value)
{
    objectWillChange.send();
    m_publish = value;
}

} // namespace tq
