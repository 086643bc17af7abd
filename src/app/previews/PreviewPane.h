#pragma once

#include "platform/DelayedTask.h"
#include "render/PreviewFreshness.h"
#include "richtext/AttributedString.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace tq {

class Changelog;
class Template;

// Common ground of the preview panes: the document's changelog, the template
// shown and one pending delayed regeneration.
//
// A pane fills only what a user sees: on an edit of the content it restarts
// its delay when it is on screen, and a hidden pane (another tab, a panel
// not shown) fills when it comes on screen, if anything changed meanwhile.
// A signal about view state alone starts a fill only when the preview
// language is not the one shown. When the delay passes the pane regenerates
// its template's preview and shows it. The wait belongs to the pane: a pane
// that is gone never fills or touches anything. A pane put out of view (its
// tab or its panel hidden) drops a pending regeneration: it is still out of
// date, so it fills when it comes on screen again, and a panel kept hidden
// costs the one shown nothing.
class PreviewPane : public QWidget
{
    Q_OBJECT
public:
    PreviewPane(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, double delaySeconds,
                QWidget *parent = nullptr);
    ~PreviewPane() override;

    const std::shared_ptr<Template> &previewTemplate() const { return m_template; }
    const std::shared_ptr<Changelog> &changelog() const { return m_changelog; }
    double delaySeconds() const { return m_delaySeconds; }
    bool isRegenerationPending() const { return m_task.isPending(); }

    // What a pane shows before its first regeneration: its own template's
    // latest preview, or "Generate Content" when it has none yet.
    static QString initialText(const Template &templ);
    // The same for the rich-text preview.
    static AttributedString initialRichText(const Template &templ);

signals:
    // A regeneration has put a new result on screen.
    void previewUpdated();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The pane came on screen / the changelog sent a change signal.
    // Implementations log their lines and call schedule().
    virtual void onAppear() = 0;
    virtual void onChangeSignal() = 0;

    // Unless the signal being handled needs no fill (see above): cancels the
    // pending regeneration and starts `action` after the pane's delay.
    void schedule(std::function<void()> action);

private:
    enum class Trigger { Appear, Content, ViewState };
    void handle(Trigger trigger);
    bool needsFill() const;
    QString previewLanguage() const;

    Trigger m_trigger = Trigger::Appear;
    PreviewFreshness m_freshness;
    std::shared_ptr<Changelog> m_changelog;
    std::shared_ptr<Template> m_template;
    double m_delaySeconds;
    DelayedTask m_task;
};

} // namespace tq
