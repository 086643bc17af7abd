#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"

#include <QUrl>
#include <QUuid>

#include <optional>

namespace tq {

// One publishing target: which template fills it, in which language, and
// the file it is written to. Observable: trash, publish.
class PublishTarget
{
public:
    // New id, not in the trash, publish on, "Markdown", a new template id,
    // "en", no destination, "changelog".
    PublishTarget();
    // The creating initialiser: new id; destinationURL becomes the relative
    // URL "UNDEFINED" (the caller sets the real one); url() takes `url`.
    PublishTarget(bool trash, const QUuid &templateID, bool publish, const QString &type,
                  const QString &language, const QUrl &url, const QString &fileName);
    // Memberwise; the archive reader ends here.
    PublishTarget(const QUuid &id, bool trash, const QUuid &templateID, bool publish, const QString &type,
                  const QString &language, const std::optional<QUrl> &destinationURL, const QString &fileName);
    PublishTarget(const PublishTarget &) = delete;
    PublishTarget &operator=(const PublishTarget &) = delete;

    QUuid id() const { return m_id; }
    bool trash() const { return m_trash; }
    void setTrash(bool value);
    bool publish() const { return m_publish; }
    void setPublish(bool value);
    // The kind of the template that fills the target.
    QString type() const { return m_type; }
    void setType(const QString &value) { m_type = value; }
    QUuid templateID() const { return m_templateID; }
    void setTemplateID(const QUuid &value) { m_templateID = value; }
    QString language() const { return m_language; }
    void setLanguage(const QString &value) { m_language = value; }
    const std::optional<QUrl> &destinationURL() const { return m_destinationURL; }
    void setDestinationURL(const std::optional<QUrl> &value) { m_destinationURL = value; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &value) { m_fileName = value; }
    // Not archived.
    const std::optional<QUrl> &documentURL() const { return m_documentURL; }
    void setDocumentURL(const std::optional<QUrl> &value) { m_documentURL = value; }
    const std::optional<QUrl> &url() const { return m_url; }
    void setUrl(const std::optional<QUrl> &value) { m_url = value; }

    ChangeSignal objectWillChange;

private:
    QUuid m_id;
    bool m_trash = false;
    bool m_publish = true;
    QString m_type = QStringLiteral("Markdown");
    QUuid m_templateID;
    QString m_language = QStringLiteral("en");
    std::optional<QUrl> m_destinationURL;
    QString m_fileName = QStringLiteral("changelog");
    std::optional<QUrl> m_documentURL;
    std::optional<QUrl> m_url;
};

} // namespace tq
