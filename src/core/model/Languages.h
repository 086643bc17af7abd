#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

namespace tq {

// The fixed table of the 152 languages the application knows: code to
// English name. zh_CN and zh_TW carry a region; there is no plain zh.
QMap<QString, QString> languageNamesByCode();
// The same pairs in the table's own order.
const QList<QPair<QString, QString>> &languageTable();

// Display name of a language code in the given locale (default: the user's
// current locale), from ICU; none when ICU has no name for it. A code with a
// region such as zh_TW is named as a locale identifier.
std::optional<QString> languageDisplayName(const QString &code, const QLocale &in = QLocale());

// Plain text order: Unicode code points of the canonically composed texts,
// no collation, no case folding.
bool plainTextLess(const QString &a, const QString &b);

} // namespace tq
