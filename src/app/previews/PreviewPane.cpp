#include "PreviewPane.h"

#include "model/Changelog.h"
#include "model/Template.h"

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
    connect(m_changelog.get(), &Changelog::contentChanged, this, [this] { onChangeSignal(); });
    connect(m_changelog.get(), &Changelog::viewStateChanged, this, [this] { onChangeSignal(); });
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
        onAppear();
}

void PreviewPane::schedule(std::function<void()> action)
{
    m_task.cancel();
    m_task = startDelayedTask(this, m_delaySeconds, std::move(action));
}

} // namespace tq
