#pragma once

#include "model/ModelTypes.h"
#include "platform/DelayedTask.h"
#include "richtext/AttributedString.h"

#include <QObject>

#include <memory>
#include <vector>

namespace tq {

// Every edit of a document's templates goes through the document's session,
// which writes the model and tells the document about it (the changelog's
// contentChanged(), which marks the document edited).
//
// Typing (text, rich text, title, file type) is written into the template
// at once and announced once per pause: the announcement waits until no
// further typing came for the kind's delay. The wait belongs to the
// document, not to the editor that typed: an editor that goes away leaves
// its announcement pending, and flush() delivers it at once; the document's
// Changelog::flushPendingEdits() calls it. Other edits (trash, restore,
// delete, translations) are announced at once, taking a pending
// announcement with them.
class TemplateEditSession : public QObject
{
    Q_OBJECT
public:
    // Quiet time before typing is announced.
    static constexpr double kTextDelay = 1.0;
    static constexpr double kRichTextDelay = 0.5;

    // The session of a document, made on first use; it lives as long as the
    // changelog.
    static TemplateEditSession *of(Changelog &changelog);

    // Typing.
    void setContent(const TemplatePtr &templ, const QString &text);
    void setRichText(const TemplatePtr &templ, const AttributedString &text);
    void setTitle(const TemplatePtr &templ, const QString &title);
    void setFileType(const TemplatePtr &templ, const QString &fileType);

    // Edits announced at once.
    // Moving to the trash follows TemplateRules::canMoveToTrash; restoring
    // is always allowed. True when the flag changed.
    bool setTrash(const TemplatePtr &templ, bool trash);
    // Removes the template for good; nothing when it is not the document's
    // or a publishing target uses it. True when it was removed.
    bool deleteTemplate(const TemplatePtr &templ);
    TemplatePtr createTemplate(const QString &type, const std::optional<QString> &variant);
    // Replaces the template's whole rich text (an import).
    void replaceRichText(const TemplatePtr &templ, const AttributedString &text);
    void addTranslation(const TemplatePtr &templ, const QString &locale);
    void setTranslationTrash(const LocalizationPtr &translation, bool trash);
    // Removes every translation of `templ` with the id of `translation`.
    void deleteTranslation(const TemplatePtr &templ, const LocalizationPtr &translation);
    // A translation's text typed in a translation row.
    void setTranslationText(const LocalizationPtr &translation, const QString &text);
    void setTranslationRichText(const LocalizationPtr &translation, const AttributedString &text);

    // Delivers a pending announcement now.
    void flush();
    bool isPending() const { return m_task.isPending(); }

private:
    explicit TemplateEditSession(Changelog &changelog);
    void typed(const TemplatePtr &templ, double delay, bool announceTemplate);
    void deliver();
    void announceNow();

    Changelog &m_changelog;
    DelayedTask m_task;
    // Templates whose own change signal goes out with the announcement
    // (their title or file type changed).
    std::vector<std::weak_ptr<Template>> m_touched;
};

} // namespace tq
