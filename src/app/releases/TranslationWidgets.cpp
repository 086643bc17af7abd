#include "TranslationWidgets.h"

#include "config/LanguageChooserView.h"
#include "config/LocalizationView.h"
#include "config/TrashedEntryBar.h"
#include "config/TranslationRow.h"

#include <QCoreApplication>

namespace tq::TranslationWidgets {

QWidget *languageChooser(const std::shared_ptr<Changelog> &changelog, TranslationsGetter translations,
                         LocalizationAction action, QWidget *parent)
{
    return new LanguageChooserView(changelog, std::move(translations), std::move(action), parent);
}

void refreshLanguageChooser(QWidget *chooser)
{
    if (auto *view = qobject_cast<LanguageChooserView *>(chooser))
        view->refresh();
}

QWidget *translationRow(const std::shared_ptr<Changelog> &changelog, const LocalizationPtr &translation,
                        bool textEditor, MoveToTrashAction moveToTrash, QWidget *parent)
{
    return new LocalizationView(changelog, translation,
                                textEditor ? LocalizationView::Form::TextEditor : LocalizationView::Form::TextField,
                                std::move(moveToTrash), parent);
}

void rebindTranslationRow(QWidget *row, const LocalizationPtr &translation)
{
    if (auto *view = qobject_cast<TranslationRow *>(row))
        view->setLocalization(translation);
}

QWidget *trashedEntryBar(std::function<void()> deletePermanently, std::function<void()> undoDeletion, QWidget *parent)
{
    // Deferred: what they do may remove the bar itself.
    return new TrashedEntryBar(
        [deletePermanently]() { QMetaObject::invokeMethod(QCoreApplication::instance(), deletePermanently, Qt::QueuedConnection); },
        [undoDeletion]() { QMetaObject::invokeMethod(QCoreApplication::instance(), undoDeletion, Qt::QueuedConnection); },
        parent);
}

} // namespace tq::TranslationWidgets
