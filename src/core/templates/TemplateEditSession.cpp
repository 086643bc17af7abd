#include "TemplateEditSession.h"

#include "TemplateRules.h"

#include "model/Changelog.h"
#include "model/Localization.h"
#include "model/Template.h"

#include <algorithm>

namespace tq {

TemplateEditSession *TemplateEditSession::of(Changelog &changelog)
{
    if (auto *session = changelog.findChild<TemplateEditSession *>(QString(), Qt::FindDirectChildrenOnly))
        return session;
    return new TemplateEditSession(changelog);
}

TemplateEditSession::TemplateEditSession(Changelog &changelog) : QObject(&changelog), m_changelog(changelog)
{
    connect(&changelog, &Changelog::announcePendingEdits, this, &TemplateEditSession::flush);
}

void TemplateEditSession::setContent(const TemplatePtr &templ, const QString &text)
{
    if (!templ || templ->content() == text)
        return;
    templ->setContent(text);
    typed(templ, kTextDelay, false);
}

void TemplateEditSession::setRichText(const TemplatePtr &templ, const AttributedString &text)
{
    if (!templ || templ->contentRTFD() == text)
        return;
    templ->setContentRTFD(text);
    typed(templ, kRichTextDelay, false);
}

void TemplateEditSession::setTitle(const TemplatePtr &templ, const QString &title)
{
    if (!templ || templ->title() == title)
        return;
    templ->setTitle(title);
    typed(templ, kTextDelay, true);
}

void TemplateEditSession::setFileType(const TemplatePtr &templ, const QString &fileType)
{
    if (!templ || templ->fileType() == fileType)
        return;
    templ->setFileType(fileType);
    typed(templ, kTextDelay, true);
}

void TemplateEditSession::typed(const TemplatePtr &templ, double delay, bool announceTemplate)
{
    if (announceTemplate) {
        const bool known = std::any_of(m_touched.begin(), m_touched.end(),
                                       [&templ](const std::weak_ptr<Template> &t) { return t.lock() == templ; });
        if (!known)
            m_touched.push_back(templ);
    }
    m_task.cancel();
    m_task = startDelayedTask(this, delay, [this]() { deliver(); });
}

void TemplateEditSession::deliver()
{
    const auto touched = std::exchange(m_touched, {});
    for (const auto &weak : touched) {
        if (const TemplatePtr templ = weak.lock())
            templ->objectWillChange.send();
    }
    emit m_changelog.contentChanged();
}

void TemplateEditSession::flush()
{
    if (!m_task.isPending())
        return;
    m_task.cancel();
    deliver();
}

void TemplateEditSession::announceNow()
{
    m_task.cancel();
    deliver();
}

bool TemplateEditSession::setTrash(const TemplatePtr &templ, bool trash)
{
    if (!templ || templ->trash() == trash)
        return false;
    if (trash && !TemplateRules::canMoveToTrash(m_changelog, *templ))
        return false;
    templ->setTrash(trash);
    announceNow();
    return true;
}

bool TemplateEditSession::deleteTemplate(const TemplatePtr &templ)
{
    if (!templ || !TemplateRules::canDelete(m_changelog, *templ))
        return false;
    flush();
    m_changelog.deleteTemplate(templ);
    return true;
}

TemplatePtr TemplateEditSession::createTemplate(const QString &type, const std::optional<QString> &variant)
{
    flush();
    return m_changelog.createTemplate(type, variant);
}

void TemplateEditSession::replaceRichText(const TemplatePtr &templ, const AttributedString &text)
{
    if (!templ)
        return;
    templ->setContentRTFD(text);
    announceNow();
}

void TemplateEditSession::addTranslation(const TemplatePtr &templ, const QString &locale)
{
    if (!templ)
        return;
    templ->addTranslation(locale, m_changelog);
    announceNow();
}

void TemplateEditSession::setTranslationTrash(const LocalizationPtr &translation, bool trash)
{
    if (!translation)
        return;
    translation->setTrash(trash);
    announceNow();
}

void TemplateEditSession::deleteTranslation(const TemplatePtr &templ, const LocalizationPtr &translation)
{
    if (!templ || !translation)
        return;
    LocalizationList list = templ->translations();
    const QUuid id = translation->id();
    list.removeIf([&id](const LocalizationPtr &entry) { return entry && entry->id() == id; });
    templ->setTranslations(list);
    templ->objectWillChange.send();
    announceNow();
}

void TemplateEditSession::setTranslationText(const LocalizationPtr &translation, const QString &text)
{
    if (!translation || translation->translation() == text)
        return;
    translation->setTranslation(text);
    m_task.cancel();
    m_task = startDelayedTask(this, kTextDelay, [this]() { deliver(); });
}

void TemplateEditSession::setTranslationRichText(const LocalizationPtr &translation, const AttributedString &text)
{
    if (!translation || translation->translationRTFD() == text)
        return;
    translation->setTranslationRTFD(text);
    m_task.cancel();
    m_task = startDelayedTask(this, kRichTextDelay, [this]() { deliver(); });
}

} // namespace tq
