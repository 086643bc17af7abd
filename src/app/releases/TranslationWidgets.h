#pragma once

#include "model/ModelTypes.h"

#include <functional>
#include <memory>

class QWidget;

namespace tq {

// Where the release editor and the change rows get their translation
// controls from: the configuration's shared language chooser, translation
// row and the line under an entry in the trash.
namespace TranslationWidgets {

using TranslationsGetter = std::function<LocalizationList()>;
using LocalizationAction = std::function<void(const QString &code)>;
using MoveToTrashAction = std::function<void(const LocalizationPtr &)>;

// Calls `action` with the chosen language code, then marks the document as
// edited.
QWidget *languageChooser(const std::shared_ptr<Changelog> &changelog, TranslationsGetter translations,
                         LocalizationAction action, QWidget *parent);
// Shows the offered language again after the translations it reads changed
// without a signal (its object was swapped).
void refreshLanguageChooser(QWidget *chooser);
// Edits the translation's text in place (multi-line when `textEditor`); its
// trash button calls `moveToTrash`, then marks the document as edited.
QWidget *translationRow(const std::shared_ptr<Changelog> &changelog, const LocalizationPtr &translation,
                        bool textEditor, MoveToTrashAction moveToTrash, QWidget *parent);
// Makes a row of translationRow() show another translation, as if made for
// it.
void rebindTranslationRow(QWidget *row, const LocalizationPtr &translation);
// "Delete Permanently" and "Undo deletion".
QWidget *trashedEntryBar(std::function<void()> deletePermanently, std::function<void()> undoDeletion,
                         QWidget *parent);

} // namespace TranslationWidgets

} // namespace tq
