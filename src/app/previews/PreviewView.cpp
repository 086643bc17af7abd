#include "PreviewView.h"

#include "BrowserView.h"
#include "PreviewCustomView.h"
#include "PreviewJSONView.h"
#include "PreviewLanguageChooser.h"
#include "PreviewMarkdownView.h"
#include "PreviewRtfView.h"
#include "model/Changelog.h"
#include "model/Languages.h"
#include "model/Template.h"
#include "platform/UserDefaults.h"
#include "style/PlainToolTip.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tq {

namespace {

const char *const kTemplateProperty = "tqPreviewTemplate";
const char *const kKindProperty = "tqPreviewKind";

} // namespace

PreviewView::PreviewView(std::shared_ptr<Changelog> changelog, QWidget *parent)
    : QWidget(parent),
      m_changelog(std::move(changelog)),
      m_chooser(new PreviewLanguageChooser(m_changelog, PreviewLanguageChooser::Placement::PreviewTabs, this)),
      m_tabs(new QTabWidget(this))
{
    m_tabs->setAccessibleName(tr("Previews"));
    m_tabs->setDocumentMode(true);
    // Each tab shows its whole title; where they do not all fit, the bar
    // scrolls.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);

    auto *menuRow = new QHBoxLayout;
    menuRow->setContentsMargins(0, 0, 0, 0);
    menuRow->addStretch(1);
    menuRow->addWidget(m_chooser, 0, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(menuRow);
    layout->addWidget(m_tabs, 1);

    connect(m_tabs, &QTabWidget::currentChanged, this, &PreviewView::storeSelectedTab);
    connect(m_changelog.get(), &Changelog::contentChanged, this, &PreviewView::rebuildTabs);
    connect(m_changelog.get(), &Changelog::viewStateChanged, this, &PreviewView::rebuildTabs);
    rebuildTabs();
}

QList<TemplatePtr> PreviewView::tabTemplates(const Changelog &changelog)
{
    QList<TemplatePtr> templates = changelog.templates().values();
    std::stable_sort(templates.begin(), templates.end(), [](const TemplatePtr &a, const TemplatePtr &b) {
        return plainTextLess(a->title(), b->title());
    });
    templates.removeIf([](const TemplatePtr &templ) { return !templ || templ->trash(); });
    return templates;
}

QWidget *PreviewView::createPane(const ChangelogPtr &changelog, const TemplatePtr &templ, QWidget *parent)
{
    const QString kind = templ->type();
    if (kind == Template::kMarkdown)
        return new PreviewMarkdownView(changelog, templ, parent);
    if (kind == Template::kRichText)
        return new PreviewRtfView(changelog, templ, parent);
    if (kind == Template::kHTML)
        return new PreviewHtmlView(changelog, templ, parent);
    if (kind == QLatin1String("JSON"))
        return new PreviewJSONView(changelog, parent);
    // "Custom", "Text", "Plain" and every kind without a pane of its own.
    return new PreviewCustomView(changelog, templ, parent);
}

TemplatePtr PreviewView::templateAt(int index) const
{
    QWidget *pane = m_tabs->widget(index);
    if (!pane)
        return {};
    const QString id = pane->property(kTemplateProperty).toString();
    for (const TemplatePtr &templ : m_changelog->templates()) {
        if (templ && templ->idText() == id)
            return templ;
    }
    return {};
}

void PreviewView::rebuildTabs()
{
    m_rebuilding = true;
    const QList<TemplatePtr> templates = tabTemplates(*m_changelog);

    for (int i = 0; i < templates.size(); ++i) {
        const TemplatePtr &templ = templates[i];
        const QString id = templ->idText();
        int found = -1;
        for (int j = i; j < m_tabs->count(); ++j) {
            if (m_tabs->widget(j)->property(kTemplateProperty).toString() == id) {
                found = j;
                break;
            }
        }
        // A pane lives as long as its template keeps its tab and its kind.
        if (found >= 0 && m_tabs->widget(found)->property(kKindProperty).toString() != templ->type()) {
            QWidget *stale = m_tabs->widget(found);
            m_tabs->removeTab(found);
            delete stale;
            found = -1;
        }
        if (found < 0) {
            QWidget *pane = createPane(m_changelog, templ);
            pane->setProperty(kTemplateProperty, id);
            pane->setProperty(kKindProperty, templ->type());
            m_tabs->insertTab(i, pane, templ->title());
        } else if (found != i) {
            m_tabs->tabBar()->moveTab(found, i);
        }
        m_tabs->setTabText(i, QString(templ->title()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_tabs->setTabToolTip(i, plainToolTip(templ->title()));
    }
    while (m_tabs->count() > templates.size()) {
        QWidget *gone = m_tabs->widget(m_tabs->count() - 1);
        m_tabs->removeTab(m_tabs->count() - 1);
        delete gone;
    }

    selectStoredTab();
    m_rebuilding = false;
}

void PreviewView::selectStoredTab()
{
    const QString stored = UserDefaults::standard().previewViewSelectedTab();
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->widget(i)->property(kTemplateProperty).toString() == stored) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
    // No tab has the stored tag: the tab bar keeps what it shows.
}

void PreviewView::storeSelectedTab(int index)
{
    if (m_rebuilding || index < 0)
        return;
    const QString id = m_tabs->widget(index)->property(kTemplateProperty).toString();
    // Choosing a tab changes nothing in the document.
    UserDefaults::standard().setPreviewViewSelectedTab(id);
}

} // namespace tq
