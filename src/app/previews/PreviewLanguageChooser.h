#pragma once

#include <QToolButton>

#include <memory>

namespace tq {

class Changelog;
class LanguageInfo;

// The menu that chooses the preview language of a document: its label names
// the current preview language, its items are the languages in use plus the
// base language, by English name, each labelled with its name in the user's
// locale. Choosing one sets the preview language and tells the changelog's
// view-state listeners (the panes regenerate); the document is not marked as
// edited, since the preview language is not saved.
class PreviewLanguageChooser : public QToolButton
{
    Q_OBJECT
public:
    // Where the chooser stands; it tells the log line of a choice.
    enum class Placement { Standalone, PreviewTabs };

    explicit PreviewLanguageChooser(std::shared_ptr<Changelog> changelog, QWidget *parent = nullptr);
    PreviewLanguageChooser(std::shared_ptr<Changelog> changelog, Placement placement, QWidget *parent = nullptr);

    // The languages offered, in menu order.
    static QList<std::shared_ptr<LanguageInfo>> previewLanguages(const Changelog &changelog);
    // The name of a language code in the user's locale, or "Script not found".
    static QString displayName(const QString &code);

    // Chooses a language as the menu does.
    void choose(const QString &code);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void rebuildMenu();

    std::shared_ptr<Changelog> m_changelog;
    Placement m_placement;
};

} // namespace tq
