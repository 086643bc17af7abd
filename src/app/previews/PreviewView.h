#pragma once

#include <QWidget>

#include <memory>

class QTabWidget;

namespace tq {

class Changelog;
class PreviewLanguageChooser;
class Template;

// The live previews of a document: one tab per template that is not in the
// trash, ordered by title, each with the pane of its kind, and above them the
// preview language menu. The selected tab is kept in the user default
// "previewViewSelectedTab" (the template's identifier text), shared by every
// document and every place that shows the previews.
//
// The releases and configuration panels embed it.
class PreviewView : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewView(std::shared_ptr<Changelog> changelog, QWidget *parent = nullptr);

    // The templates that get a tab, in tab order.
    static QList<std::shared_ptr<Template>> tabTemplates(const Changelog &changelog);
    // A new pane for a template, chosen by its kind.
    static QWidget *createPane(const std::shared_ptr<Changelog> &changelog, const std::shared_ptr<Template> &templ,
                               QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    PreviewLanguageChooser *languageChooser() const { return m_chooser; }
    // The template of a tab, or null.
    std::shared_ptr<Template> templateAt(int index) const;

private:
    void rebuildTabs();
    void selectStoredTab();
    void storeSelectedTab(int index);

    std::shared_ptr<Changelog> m_changelog;
    PreviewLanguageChooser *m_chooser;
    QTabWidget *m_tabs;
    bool m_rebuilding = false;
};

// The name the embedding panels know the previews by.
using PreviewTabsView = PreviewView;

} // namespace tq
