/*
 * Builds menu item texts in Qt's mnemonic syntax: each literal "&" is doubled so it shows as
 * itself, and a single "&" goes before the chosen letter. For example, "R&D report" with 'D'
 * becomes "R&&&D report".
 */
#include "MenuText.h"

#include "model/TypeEnum.h"

#include <QCoreApplication>

namespace tq::MenuText {

QString withMnemonic(const QString &text, QChar letter)
{
    const qsizetype at = text.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at < 0)
        return escaped(text);
    QString marked = escaped(text);
    // Escaping added one "&" for every "&" before the letter.
    marked.insert(at + text.left(at).count(QLatin1Char('&')), QLatin1Char('&'));
    return marked;
}

QString escaped(const QString &text)
{
    QString plain = text;
    return plain.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The title is translated under the "tq::MenuCommands" context; with an empty menu key the item
// gets no mnemonic.
QString changeTypeItem(const TypeEnum &type)
{
    const QString title = QCoreApplication::translate("tq::MenuCommands", qPrintable(type.title()));
    const QString key = type.menuKey();
    return type.emoji() + QLatin1Char(' ') + (key.isEmpty() ? escaped(title) : withMnemonic(title, key.at(0)));
}

} // namespace tq::MenuText
