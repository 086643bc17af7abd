#include "Template.h"

#include "Changelog.h"
#include "Config.h"
#include "TranslationRule.h"
#include "platform/Logger.h"

namespace tq {

QString uuidText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

Template::Template()
    : m_id(QUuid::createUuid()), m_type(kMarkdown), m_fileType(QStringLiteral("md")), m_title(QStringLiteral("Template")),
      m_previewContent(QStringLiteral("Custom Template")), m_previewContentRTFD(QStringLiteral("Custom Template"))
{
}

Template::Template(const QString &type, const QString &fileType, const QString &title, const QString &content,
                   const AttributedString &contentRTFD, const LocalizationList &translations)
    : m_id(QUuid::createUuid()), m_type(type), m_fileType(fileType), m_title(title), m_content(content),
      m_contentRTFD(contentRTFD), m_translations(translations), m_previewContent(QStringLiteral("Custom Template")),
      m_previewContentRTFD(QStringLiteral("Custom Template"))
{
}

Template::Template(const QUuid &id, bool trash, const QString &type, const QString &fileType, const QString &title,
                   const QString &content, const AttributedString &contentRTFD, const LocalizationList &translations)
    : m_id(id), m_trash(trash), m_type(type), m_fileType(fileType), m_title(title), m_content(content),
      m_contentRTFD(contentRTFD), m_translations(translations), m_previewContent(QStringLiteral("Custom Template")),
      m_previewContentRTFD(QStringLiteral("Custom Template"))
{
    Logger::models().debug([&title] { return QStringLiteral("Initialized Template ") + title; });
}

QString Template::idText() const { return uuidText(m_id); }

void Template::setTrash(bool value)
{
    objectWillChange.send();
    m_trash = value;
}

void Template::setTitle(const QString &value)
{
    objectWillChange.send();
    m_title = value;
}

void Template::setContent(const QString &value)
{
    objectWillChange.send();
    m_content = value;
}

void Template::setContentRTFD(const AttributedString &value)
{
    objectWillChange.send();
    m_contentRTFD = value;
}

void Template::addTranslation(const QString &locale, const Changelog &changelog)
{
    const LocalizationPtr record = isRichText() ? Localization::create(locale, m_contentRTFD)
                                                : Localization::create(locale, m_content);
    if (auto list = listWithTranslation(m_translations, record, changelog.config()->languages()))
        m_translations = *list;
}

QJsonObject Template::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), idText());
    o.insert(QStringLiteral("trash"), m_trash);
    o.insert(QStringLiteral("type"), m_type);
    o.insert(QStringLiteral("fileType"), m_fileType);
    o.insert(QStringLiteral("title"), m_title);
    o.insert(QStringLiteral("content"), m_content);
    return o;
}

} // namespace tq
