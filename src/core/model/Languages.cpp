/*
 * Reads the language code-to-name table from the compiled-in JSON resource once and keeps it for
 * the whole process, offering it as an ordered list or as a map. Display names come from ICU in a
 * chosen locale, and a code that ICU cannot name is reported as absent. plainTextLess gives a
 * locale-independent order for sorting those names.
 */
#include "Languages.h"

#include "CoreResources.h"
#include "platform/Logger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tq {

namespace {

QList<QPair<QString, QString>> loadLanguageTable()
{
    // The resource must be registered before QFile can open a ":/" path.
    ensureCoreResources();
    QList<QPair<QString, QString>> table;
    QFile file(QStringLiteral(":/languages/languageNames.json"));
    // A missing resource is logged and yields an empty table, which the static cache in
    // languageTable then keeps for the rest of the run.
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::global().error(QStringLiteral("🛑 Language table missing: ") + file.fileName());
        return table;
    }
    // Malformed JSON, or a top level that is not an array, gives an empty array, so the table
    // comes out empty without any log entry.
    const QJsonArray pairs = QJsonDocument::fromJson(file.readAll()).array();
    table.reserve(pairs.size());
    for (const QJsonValue &pair : pairs) {
        const QJsonArray entry = pair.toArray();
        // Entries that are not exactly two strings are skipped silently.
        if (entry.size() == 2 && entry.at(0).isString() && entry.at(1).isString())
            table.append({entry.at(0).toString(), entry.at(1).toString()});
    }
    return table;
}

QString fromIcu(const icu::UnicodeString &text)
{
    // ICU keeps its text as UTF-16 units, so the buffer is reinterpreted as QChars and copied into
    // the QString.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

const QList<QPair<QString, QString>> &languageTable()
{
    // A function-local static is loaded on first use, and its initialisation is thread-safe.
    static const QList<QPair<QString, QString>> table = loadLanguageTable();
    return table;
}

QMap<QString, QString> languageNamesByCode()
{
    QMap<QString, QString> names;
    for (const auto &[code, name] : languageTable())
        names.insert(code, name);
    return names;
}

std::optional<QString> languageDisplayName(const QString &code, const QLocale &in)
{
    if (code.isEmpty())
        return std::nullopt;
    const QByteArray id = code.toUtf8();
    const icu::Locale locale(id.constData());
    // ICU marks the Locale as bogus when the identifier cannot be parsed.
    if (locale.isBogus())
        return std::nullopt;
    const QByteArray displayId = in.name().toUtf8();
    const icu::Locale displayLocale(displayId.constData());

    icu::UnicodeString name;
    // A code such as zh_TW is named together with its region, while a code such as de is named by
    // its language alone.
    const bool withRegion = code.contains(QLatin1Char('_')) || code.contains(QLatin1Char('-'));
    if (withRegion)
        locale.getDisplayName(displayLocale, name);
    else
        locale.getDisplayLanguage(displayLocale, name);
    const QString result = fromIcu(name);
    // ICU answers with the code itself when it has no name for it.
    const QString language = QString::fromUtf8(locale.getLanguage());
    // For example, an unknown code "xx" comes back from ICU as "xx" and is treated as having no
    // name.
    if (result.isEmpty() || result.compare(code, Qt::CaseInsensitive) == 0
        || (!withRegion && result.compare(language, Qt::CaseInsensitive) == 0))
        return std::nullopt;
    return result;
}

bool plainTextLess(const QString &a, const QString &b)
{
    // NFC makes composed and decomposed forms of the same text compare equal. Comparing UCS-4
    // values rather than UTF-16 units keeps supplementary characters in true code-point order.
    const QList<uint> ua = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> ub = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

} // namespace tq
