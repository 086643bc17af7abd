#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tq {

// One suggested changelog title.
struct SuggestionName {
    QUuid id = QUuid::createUuid();
    QString name;

    QJsonObject toJson() const;
    static std::optional<SuggestionName> fromJson(const QJsonObject &object);
};

// The suggested changelog titles of the resource "changelogNames"
// (":/AutocompleteJSON/changelogNames.json", a JSON array of texts).
class Suggestions
{
public:
    // Loads the resource; never fails (missing or unreadable: empty list;
    // not an array of texts: logs "Decode failed: ..." and empty list).
    Suggestions();
    // Loads from other data (tests).
    explicit Suggestions(const std::optional<QByteArray> &data);

    const QList<SuggestionName> &objects() const { return m_objects; }
    // The suggestions whose name contains `typed` (ignoring case and the
    // blanks around it), in the order of the list; all of them for nothing
    // typed.
    QList<SuggestionName> matching(const QString &typed) const;

private:
    void load(const std::optional<QByteArray> &data);
    QList<SuggestionName> m_objects;
};

// The bytes of ":/AutocompleteJSON/<name>.json", or none.
std::optional<QByteArray> readResourceJSON(const QString &name);

} // namespace tq
