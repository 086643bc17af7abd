#pragma once

#include "config/LanguageChooserView.h"
#include "config/TranslationRow.h"

#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace tq::test {

// Where a shown translation row's text, its language badge or a language
// chooser inside `root` is shorter than it needs to be, one line per place:
// a label's line (every line of a wrapped text), a chooser's button.
inline QStringList squeezedParts(const QWidget &root)
{
    QStringList squeezed;
    const auto check = [&](const QWidget *part, int needed, const QString &what) {
        if (part->isVisible() && part->height() < needed)
            squeezed.append(QStringLiteral("%1: %2 px, needs %3").arg(what).arg(part->height()).arg(needed));
    };
    for (const TranslationRow *row : root.findChildren<TranslationRow *>()) {
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            int needed = label->pixmap().isNull() ? label->fontMetrics().lineSpacing() : label->pixmap().height();
            if (label->wordWrap())
                needed = std::max(needed, std::min(label->heightForWidth(label->width()), label->maximumHeight()));
            check(label, needed, row->accessibleName() + QLatin1Char(' ') + label->text());
        }
    }
    for (const LanguageChooserView *chooser : root.findChildren<LanguageChooserView *>())
        check(chooser, chooser->sizeHint().height(), chooser->accessibleName());
    return squeezed;
}

// The nearest scroll area `widget` is shown in, or null.
inline QScrollArea *scrollAreaAround(const QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            return area;
    }
    return nullptr;
}

} // namespace tq::test
