#include "PreviewPane.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Template.h"

#include <QHideEvent>
#include <QShowEvent>

namespace tq {

namespace {
// The preview a template holds before it was ever regenerated.
const QString kUnfilledTemplatePreview = QStringLiteral("Custom Template");
} // namespace

PreviewPane::PreviewPane(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, double delaySeconds,
                         QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_template(std::move(templ)), m_delaySeconds(delaySeconds)
{
    Q_ASSERT(m_changelog && m_template);
    connect(m_changelog.get(), &Changelog::contentChanged, this, [this] {
        m_freshness.contentChanged();
        handle(Trigger::Content);
    });
    connect(m_changelog.get(), &Changelog::viewStateChanged, this, [this] { handle(Trigger::ViewState); });
}

PreviewPane::~PreviewPane() { m_task.cancel(); }

QString PreviewPane::initialText(const Template &templ)
{
    const QString own = templ.previewContent();
    return own == kUnfilledTemplatePreview ? tr("Generate Content") : own;
}

AttributedString PreviewPane::initialRichText(const Template &templ)
{
    const AttributedString &own = templ.previewContentRTFD();
    const bool unfilled = own.text() == kUnfilledTemplatePreview && own.runs().size() <= 1 && own.attributesAt(0).isEmpty();
    return unfilled ? AttributedString(tr("Generate Content")) : own;
}

void PreviewPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        handle(Trigger::Appear);
}

void PreviewPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Whatever the pending fill was for still reads as out of date (content
    // edited, or another language than the one filled): showing fills it.
    if (!event->spontaneous())
        m_task.cancel();
}

void PreviewPane::handle(Trigger trigger)
{
    m_trigger = trigger;
    if (trigger == Trigger::Appear)
        onAppear();
    else
        onChangeSignal();
}

QString PreviewPane::previewLanguage() const { return m_changelog->config()->currentLanguageLocale(); }

bool PreviewPane::needsFill() const
{
    if (!isVisible())
        return false;
    switch (m_trigger) {
    case Trigger::Appear:
        return m_freshness.needsFill(previewLanguage());
    case Trigger::Content:
        return true;
    case Trigger::ViewState:
        // A pending fill reads the language when it runs.
        return !m_task.isPending() && m_freshness.languageChanged(previewLanguage());
    }
    return false;
}

void PreviewPane::schedule(std::function<void()> action)
{
    if (!needsFill())
        return;
    m_task.cancel();
    m_task = startDelayedTask(this, m_delaySeconds, [this, action = std::move(action)] {
        const QString language = previewLanguage();
        action();
        m_freshness.filled(language);
    });
}

} // namespace tq
