/*
 * Loads the suggested changelog titles from a JSON resource and filters them by typed text.
 * readResourceJSON finds the resource, decodes its bytes as text and re-encodes them as UTF-8.
 * Suggestions::load parses that into an array of strings, giving each name a new id, and keeps the
 * result only when every element is a string. matching filters the loaded list without changing
 * it.
 */
#include "Suggestions.h"

#include "CoreResources.h"
#include "platform/Logger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cstdio>

namespace tq {

QJsonObject SuggestionName::toJson() const
{
    QJsonObject o;
    // The id is written in upper case without braces; QUuid::fromString in fromJson reads this
    // form back.
    o.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("name"), name);
    return o;
}

std::optional<SuggestionName> SuggestionName::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // Both keys must hold strings; a missing key gives an undefined value and fails here too.
    if (!id.isString() || !name.isString())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // Text that does not parse gives the null uuid and is refused, and so is a stored null id.
    if (uuid.isNull())
        return std::nullopt;
    return SuggestionName{uuid, name.toString()};
}

std::optional<QByteArray> readResourceJSON(const QString &name)
{
    ensureCoreResources();
    QFile file(QStringLiteral(":/AutocompleteJSON/") + name + QStringLiteral(".json"));
    // A missing resource returns none without any message; only a failure to open prints the error
    // to stdout.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stdout, "%s\n", qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Detect the text encoding (a byte-order mark), fall back to UTF-8.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    // Invalid sequences for the chosen encoding make the whole read fail instead of being
    // replaced.
    if (decoder.hasError()) {
        std::fprintf(stdout, "%s\n", "The file couldn't be read as text.");
        return std::nullopt;
    }
    return text.toUtf8();
}

Suggestions::Suggestions() { load(readResourceJSON(QStringLiteral("changelogNames"))); }

Suggestions::Suggestions(const std::optional<QByteArray> &data) { load(data); }

QList<SuggestionName> Suggestions::matching(const QString &typed) const
{
    const QString needle = typed.trimmed();
    // Empty or all-blank input returns the whole list unfiltered.
    if (needle.isEmpty())
        return m_objects;
    QList<SuggestionName> found;
    for (const SuggestionName &suggestion : m_objects) {
        if (suggestion.name.contains(needle, Qt::CaseInsensitive))
            found.append(suggestion);
    }
    return found;
}

void Suggestions::load(const std::optional<QByteArray> &data)
{
    // No data keeps the current list, which is empty when called from the constructors.
    if (!data)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    QString failure;
    if (error.error != QJsonParseError::NoError)
        failure = error.errorString();
    else if (!document.isArray())
        failure = QStringLiteral("Expected to decode an array of strings.");
    // Names collect in a separate list that is assigned only at the end, so a bad element at any
    // index leaves m_objects untouched. Example: ["A", 3] stops at index 1, logs "Expected a
    // string at index 1." and keeps the empty list.
    QList<SuggestionName> names;
    if (failure.isEmpty()) {
        const QJsonArray array = document.array();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString()) {
                failure = QStringLiteral("Expected a string at index %1.").arg(i);
                break;
            }
            // Ids are made fresh on each load, so two loads of the same resource give the same
            // names with different ids.
            names.append(SuggestionName{QUuid::createUuid(), array.at(i).toString()});
        }
    }
    if (!failure.isEmpty()) {
        Logger::global().error(QStringLiteral("Decode failed: ") + failure);
        return;
    }
    m_objects = names;
}

} // namespace tq
