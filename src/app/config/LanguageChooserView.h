#pragma once

#include "model/ModelTypes.h"

#include <QToolButton>

#include <functional>
#include <memory>

namespace tq {

// The control with which the user adds a translation to one translatable
// object (a release description, a change, a template, the changelog title or
// subtitle, a tag, a category).
//
// A click on the button adds a translation for the offered language: the
// first language in use that the object lacks (the label shows its code next
// to the plus symbol; only the plus symbol when nothing is missing, and then
// a click does nothing; while no language is in use at all, a click opens
// the menu instead). The arrow, Alt+Down and the menu key open a menu of the
// languages in use, a
// divider and every language, by English name, each labelled with its name in
// the user's locale; languages the object already has (and the default
// language) are disabled, one whose translation is in the trash is shown in
// red.
//
// The chooser changes nothing itself: it calls the editor's action with the
// chosen code and then emits the changelog's contentChanged(). Use it like
// this in an editor (the translations are read anew each time the chooser
// redraws or opens, so it never works on a stale list):
//
//     auto *chooser = new LanguageChooserView(
//         changelog,
//         [change] { return change->translations(); },
//         [change, changelog](const QString &code) { change->addTranslation(code, *changelog); },
//         this);
//
// The chooser follows the changelog's signals by itself; call refresh() after
// changing the object's translations without a signal.
class LanguageChooserView : public QToolButton
{
    Q_OBJECT
public:
    using TranslationsGetter = std::function<LocalizationList()>;
    using LocalizationAction = std::function<void(const QString &code)>;

    LanguageChooserView(std::shared_ptr<Changelog> changelog, TranslationsGetter translations,
                        LocalizationAction localizationAction, QWidget *parent = nullptr);

    // The code a click adds now; the default language when there is none.
    QString offeredLanguage() const;
    // What a click does: adds the offered language when there is one; while
    // no language is in use, opens the menu.
    void addOfferedLanguage();
    // What a menu entry does; a code that is not choosable does nothing.
    void chooseLanguage(const QString &code);

    // What the chooser adds translations of, as assistive technology reads
    // it with the chooser ("the title", "the category Security"), so that
    // the choosers of an editor's rows can be told apart; empty by default.
    void setSubject(const QString &subject);

    // Redraws the label (and the menu, when it is open next).
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Opens the menu once the current event is done (the menu runs its own
    // event loop).
    void openMenu();
    void rebuildMenu();
    void sendChange();

    std::shared_ptr<Changelog> m_changelog;
    TranslationsGetter m_translations;
    LocalizationAction m_action;
    QString m_subject;
};

} // namespace tq
