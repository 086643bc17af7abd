#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "richtext/AttributedString.h"

#include <QJsonObject>
#include <QUuid>

namespace tq {

// One output template. Kinds (exact text): "Markdown", "HTML", "Text",
// "Plain", "Custom" (Mustache texts in content()) and "Rich Text" (styled
// text in contentRTFD()). Observable: trash, title, content, contentRTFD.
class Template
{
public:
    // New id, "Markdown", "md", title "Template", empty contents.
    Template();
    Template(const QString &type, const QString &fileType, const QString &title, const QString &content,
             const AttributedString &contentRTFD, const LocalizationList &translations = {});
    // The archive reader's initialiser; logs "Initialized Template <title>".
    Template(const QUuid &id, bool trash, const QString &type, const QString &fileType, const QString &title,
             const QString &content, const AttributedString &contentRTFD, const LocalizationList &translations);
    Template(const Template &) = delete;
    Template &operator=(const Template &) = delete;

    static TemplatePtr create(const QString &type, const QString &fileType, const QString &title,
                              const QString &content, const AttributedString &contentRTFD,
                              const LocalizationList &translations = {})
    {
        return std::make_shared<Template>(type, fileType, title, content, contentRTFD, translations);
    }

    static inline const QString kMarkdown = QStringLiteral("Markdown");
    static inline const QString kHTML = QStringLiteral("HTML");
    static inline const QString kText = QStringLiteral("Text");
    static inline const QString kPlain = QStringLiteral("Plain");
    static inline const QString kCustom = QStringLiteral("Custom");
    static inline const QString kRichText = QStringLiteral("Rich Text");

    QUuid id() const { return m_id; }
    // The identifier as 36 upper-case hex digits with hyphens: the key of
    // created templates and the value of "lastTemplateSelection".
    QString idText() const;
    bool trash() const { return m_trash; }
    void setTrash(bool value);
    QString type() const { return m_type; }
    void setType(const QString &value) { m_type = value; }
    bool isRichText() const { return m_type == kRichText; }
    // File-name extension of the published output, without the point.
    QString fileType() const { return m_fileType; }
    void setFileType(const QString &value) { m_fileType = value; }
    QString title() const { return m_title; }
    void setTitle(const QString &value);
    QString content() const { return m_content; }
    void setContent(const QString &value);
    const AttributedString &contentRTFD() const { return m_contentRTFD; }
    void setContentRTFD(const AttributedString &value);
    const LocalizationList &translations() const { return m_translations; }
    void setTranslations(const LocalizationList &value) { m_translations = value; }
    // Latest preview results; plain, not archived.
    QString previewContent() const { return m_previewContent; }
    void setPreviewContent(const QString &value) { m_previewContent = value; }
    const AttributedString &previewContentRTFD() const { return m_previewContentRTFD; }
    void setPreviewContentRTFD(const AttributedString &value) { m_previewContentRTFD = value; }

    // Adds a translation (the shared rule). A "Rich Text" template copies its
    // styled text into translationRTFD with an empty plain text; every other
    // kind copies content().
    void addTranslation(const QString &locale, const Changelog &changelog);

    // JSON form: "id", "trash", "type", "fileType", "title", "content".
    QJsonObject toJson() const;

    ChangeSignal objectWillChange;

private:
    QUuid m_id;
    bool m_trash = false;
    QString m_type;
    QString m_fileType;
    QString m_title;
    QString m_content;
    AttributedString m_contentRTFD;
    LocalizationList m_translations;
    QString m_previewContent;
    AttributedString m_previewContentRTFD;
};

// The identifier text of a UUID (upper-case, no braces).
QString uuidText(const QUuid &id);

} // namespace tq
