#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "TypeEnum.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace tq {

// The name of one change type in one language. All fields observable.
// Equality considers the type (id) alone.
class TypeTranslation
{
public:
    TypeTranslation(int id, const QString &lang, const QString &translation);
    TypeTranslation(const TypeTranslation &) = delete;
    TypeTranslation &operator=(const TypeTranslation &) = delete;

    static TypeTranslationPtr create(int id, const QString &lang, const QString &translation)
    {
        return std::make_shared<TypeTranslation>(id, lang, translation);
    }

    // The change type's raw value, 0 to 9.
    int id() const { return m_id; }
    void setId(int value);
    QString lang() const { return m_lang; }
    void setLang(const QString &value);
    QString translation() const { return m_translation; }
    void setTranslation(const QString &value);

    bool operator==(const TypeTranslation &other) const { return m_id == other.m_id; }

    QJsonObject toJson() const;

    ChangeSignal objectWillChange;

private:
    int m_id;
    QString m_lang;
    QString m_translation;
};

// The application-wide table of change-type names: list()[n] holds the
// entries of the type with raw value n, one per language, in the order they
// were added. A table always has exactly ten lists (it is normalised when
// read).
class TypeLocalizationListCodable
{
public:
    using TypeList = QList<TypeTranslationPtr>;

    TypeLocalizationListCodable(); // ten empty lists
    explicit TypeLocalizationListCodable(const QList<TypeList> &list);
    TypeLocalizationListCodable(const TypeLocalizationListCodable &) = delete;
    TypeLocalizationListCodable &operator=(const TypeLocalizationListCodable &) = delete;

    // The built-in table: ten lists of an "en" and a "de" entry.
    static std::shared_ptr<TypeLocalizationListCodable> defaultTable();
    // Decodes the stored form ({"list": [[{"id","lang","translation"}...]...]});
    // none when a key or a JSON type is missing anywhere. The result is
    // normalised to ten lists (extra lists dropped, missing ones empty).
    static std::shared_ptr<TypeLocalizationListCodable> fromJson(const QByteArray &json);
    // Compact UTF-8 JSON of the stored form.
    QByteArray toJson() const;

    const QList<TypeList> &list() const { return m_list; }
    // Sends the signal; the value is normalised to ten lists.
    void setList(const QList<TypeList> &value);
    // The entries of one type.
    TypeList entries(TypeEnum type) const { return m_list.value(type.rawValue()); }
    // Replaces the entries of one type; sends the signal.
    void setEntries(TypeEnum type, const TypeList &entries);

    ChangeSignal objectWillChange;

private:
    static QList<TypeList> normalized(QList<TypeList> list);
    QList<TypeList> m_list;
};

using TypeLocalizationsPtr = std::shared_ptr<TypeLocalizationListCodable>;

// The table stored under "typesLocalizations", or the default table (which
// is then stored) when nothing readable is stored.
TypeLocalizationsPtr loadTypesLocalizations();
// Stores the table under "typesLocalizations".
void saveTypesLocalizations(const TypeLocalizationListCodable &table);
// The type's name in `lang`: the first entry of the type's list with that
// code (also an empty name), else the type's English title.
QString localizedTypeName(const QString &lang, const TypeLocalizationListCodable &table, TypeEnum type);

} // namespace tq
