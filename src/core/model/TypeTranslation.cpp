#include "TypeTranslation.h"

#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace tq {

TypeTranslation::TypeTranslation(int id, const QString &lang, const QString &translation)
    : m_id(id), m_lang(lang), m_translation(translation)
{
}

void TypeTranslation::setId(int value)
{
    objectWillChange.send();
    m_id = value;
}

void TypeTranslation::setLang(const QString &value)
{
    objectWillChange.send();
    m_lang = value;
}

void TypeTranslation::setTranslation(const QString &value)
{
    objectWillChange.send();
    m_translation = value;
}

QJsonObject TypeTranslation::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id);
    o.insert(QStringLiteral("lang"), m_lang);
    o.insert(QStringLiteral("translation"), m_translation);
    return o;
}

TypeLocalizationListCodable::TypeLocalizationListCodable() : m_list(normalized({})) {}

TypeLocalizationListCodable::TypeLocalizationListCodable(const QList<TypeList> &list) : m_list(normalized(list)) {}

QList<TypeLocalizationListCodable::TypeList> TypeLocalizationListCodable::normalized(QList<TypeList> list)
{
    list.resize(10);
    return list;
}

std::shared_ptr<TypeLocalizationListCodable> TypeLocalizationListCodable::defaultTable()
{
    static const char *const kGerman[10] = {"Aufhebend",     "Merkmal", "Sicherheit", "Verbesserung", "Leistung",
                                            "Behoben",       "Dokumentation", "Pflicht", "Überholt", "Entfernt"};
    QList<TypeList> list;
    for (const TypeEnum type : TypeEnum::allCases()) {
        list.append({TypeTranslation::create(type.rawValue(), QStringLiteral("en"), type.title()),
                     TypeTranslation::create(type.rawValue(), QStringLiteral("de"),
                                             QString::fromUtf8(kGerman[type.rawValue()]))});
    }
    return std::make_shared<TypeLocalizationListCodable>(list);
}

std::shared_ptr<TypeLocalizationListCodable> TypeLocalizationListCodable::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonValue outer = document.object().value(QStringLiteral("list"));
    if (!outer.isArray())
        return nullptr;
    QList<TypeList> list;
    for (const QJsonValue &inner : outer.toArray()) {
        if (!inner.isArray())
            return nullptr;
        TypeList entries;
        for (const QJsonValue &value : inner.toArray()) {
            const QJsonObject entry = value.toObject();
            const QJsonValue id = entry.value(QStringLiteral("id"));
            const QJsonValue lang = entry.value(QStringLiteral("lang"));
            const QJsonValue translation = entry.value(QStringLiteral("translation"));
            if (!value.isObject() || !id.isDouble() || !lang.isString() || !translation.isString())
                return nullptr;
            // Only whole numbers an int holds; anything else makes the table unreadable.
            const double number = id.toDouble();
            if (!(number >= double(std::numeric_limits<int>::min()) && number <= double(std::numeric_limits<int>::max()))
                || number != std::trunc(number))
                return nullptr;
            entries.append(TypeTranslation::create(int(number), lang.toString(), translation.toString()));
        }
        list.append(entries);
    }
    return std::make_shared<TypeLocalizationListCodable>(list);
}

QByteArray TypeLocalizationListCodable::toJson() const
{
    QJsonArray outer;
    for (const TypeList &entries : m_list) {
        QJsonArray inner;
        for (const auto &entry : entries)
            inner.append(entry->toJson());
        outer.append(inner);
    }
    QJsonObject root;
    root.insert(QStringLiteral("list"), outer);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void TypeLocalizationListCodable::setList(const QList<TypeList> &value)
{
    objectWillChange.send();
    m_list = normalized(value);
}

void TypeLocalizationListCodable::setEntries(TypeEnum type, const TypeList &entries)
{
    objectWillChange.send();
    m_list[type.rawValue()] = entries;
}

TypeLocalizationsPtr loadTypesLocalizations()
{
    auto &defaults = UserDefaults::standard();
    if (defaults.contains(UserDefaults::kTypesLocalizations)) {
        if (auto table = TypeLocalizationListCodable::fromJson(defaults.typesLocalizations()))
            return table;
    }
    auto table = TypeLocalizationListCodable::defaultTable();
    saveTypesLocalizations(*table);
    return table;
}

void saveTypesLocalizations(const TypeLocalizationListCodable &table)
{
    UserDefaults::standard().setTypesLocalizations(table.toJson());
}

QString localizedTypeName(const QString &lang, const TypeLocalizationListCodable &table, TypeEnum type)
{
    const auto &list = table.list();
    if (type.rawValue() < list.size()) {
        for (const auto &entry : list.at(type.rawValue())) {
            if (entry && entry->lang() == lang)
                return entry->translation();
        }
    }
    return type.title();
}

} // namespace tq
