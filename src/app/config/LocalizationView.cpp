#include "LocalizationView.h"

#include "GrowingTextField.h"

#include "config/TranslationEdits.h"
#include "model/Changelog.h"
#include "model/Localization.h"
#include "platform/Logger.h"

#include <QLabel>

namespace tq {

LocalizationView::LocalizationView(std::shared_ptr<Changelog> changelog, LocalizationPtr localization, Form form,
                                   MoveToTrashAction moveToTrashAction, QWidget *parent)
    : TranslationRow(std::move(changelog), std::move(localization), std::move(moveToTrashAction), parent),
      m_form(form)
{
    build();
}

QString LocalizationView::editableText() const { return localization() ? localization()->translation() : QString(); }

bool LocalizationView::isEmptyText() const { return !localization() || localization()->translation().isEmpty(); }

QWidget *LocalizationView::makeDisplay()
{
    auto *label = new QLabel(localization()->translation(), this);
    label->setObjectName(QStringLiteral("translationText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // A wrapped text is as tall as its width makes it: a row squeezed by a
    // scrolled column still shows every line.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

bool LocalizationView::updateDisplay(QWidget *display)
{
    auto *label = qobject_cast<QLabel *>(display);
    if (!label || label->objectName() != QLatin1String("translationText"))
        return false;
    label->setText(localization()->translation());
    return true;
}

QWidget *LocalizationView::makeControl()
{
    auto *field = new GrowingTextField(this);
    const bool editor = m_form == Form::TextEditor;
    field->setObjectName(editor ? QStringLiteral("The-translation-texteditor") : QStringLiteral("The-translation-field"));
    field->setPlaceholderText(editor ? QString() : tr("The translation"));
    field->setReturnEndsEditing(!editor);
    field->setMaximumLines(editor ? 12 : 4);
    field->setVerticalScrollBarPolicy(editor ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (editor)
        field->setEditing(true); // the editor keeps its editing colours
    field->setAccessibleName(accessibleName());
    field->setText(localization()->translation());
    const Form form = m_form;
    connect(field, &GrowingTextField::textEdited, this, [this, form](const QString &text) {
        const LocalizationPtr record = localization();
        record->setTranslation(text);
        TranslationEdits::of(changelog())->edited(record, form == Form::TextEditor ? TranslationEdits::Form::TextEditor
                                                                                   : TranslationEdits::Form::TextField);
    });
    connect(field, &GrowingTextField::focusChanged, this, [this, field](bool hasFocus) {
        if (m_form == Form::TextEditor)
            field->setEditing(true);
        controlFocusChanged(hasFocus);
    });
    return field;
}

void LocalizationView::focusChanged(bool)
{
    Logger::global().debug(m_form == Form::TextEditor ? QStringLiteral("LocalizationView TextField focus removed")
                                                      : QStringLiteral("TextField focus removed"));
}

void LocalizationView::logClick() { Logger::global().debug(QStringLiteral("LocalizationView onTapGesture isFocused")); }

} // namespace tq
