#include "model/Changelog.h"
#include "model/TypeTranslation.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace tq;

namespace {
class TypeNames : public ::testing::Test
{
protected:
    void SetUp() override { UserDefaults::standard().remove(UserDefaults::kTypesLocalizations); }
    void TearDown() override { UserDefaults::standard().remove(UserDefaults::kTypesLocalizations); }
};
} // namespace

TEST_F(TypeNames, FirstLoadStoresTheDefaultTable)
{
    ASSERT_FALSE(UserDefaults::standard().contains(UserDefaults::kTypesLocalizations));
    Changelog changelog;
    EXPECT_TRUE(UserDefaults::standard().contains(UserDefaults::kTypesLocalizations));
    const auto &table = *changelog.typesLocalizations();
    ASSERT_EQ(table.list().size(), 10);
    for (const auto &entries : table.list())
        EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(localizedTypeName(QStringLiteral("de"), table, TypeEnum::Fixed), QStringLiteral("Behoben"));
    EXPECT_EQ(localizedTypeName(QStringLiteral("de"), table, TypeEnum::Deprecated), QStringLiteral("Überholt"));
    EXPECT_EQ(localizedTypeName(QStringLiteral("fr"), table, TypeEnum::Perf), QStringLiteral("Performance"));

    // The stored form: compact JSON, "list" of arrays of id/lang/translation.
    const QByteArray stored = UserDefaults::standard().typesLocalizations();
    EXPECT_TRUE(stored.startsWith("{\"list\":[[{"));
    EXPECT_TRUE(stored.contains("\"translation\":\"Aufhebend\""));
}

TEST_F(TypeNames, SaveThenLoad)
{
    auto table = TypeLocalizationListCodable::defaultTable();
    auto entries = table->entries(TypeEnum::Chore);
    entries.append(TypeTranslation::create(7, QStringLiteral("fr"), QStringLiteral("Corvée")));
    entries.first()->setTranslation(QString());
    table->setEntries(TypeEnum::Chore, entries);
    saveTypesLocalizations(*table);

    const auto loaded = loadTypesLocalizations();
    EXPECT_EQ(localizedTypeName(QStringLiteral("fr"), *loaded, TypeEnum::Chore), QStringLiteral("Corvée"));
    // An empty name answers empty, not the title.
    EXPECT_EQ(localizedTypeName(QStringLiteral("en"), *loaded, TypeEnum::Chore), QString());
}

TEST_F(TypeNames, UnreadableStoredValuesAreReplacedByTheDefault)
{
    const QByteArray cases[] = {
        "not json",
        "{\"items\":[]}",
        "{\"list\":[[{\"id\":0,\"lang\":\"en\"}]]}",               // missing "translation"
        "{\"list\":[[{\"id\":\"0\",\"lang\":\"en\",\"translation\":\"x\"}]]}", // id of the wrong type
        // ids no int holds, or no whole number
        "{\"list\":[[{\"id\":3000000000,\"lang\":\"de\",\"translation\":\"x\"}]]}",
        "{\"list\":[[{\"id\":-2147483649,\"lang\":\"de\",\"translation\":\"x\"}]]}",
        "{\"list\":[[{\"id\":1e300,\"lang\":\"de\",\"translation\":\"x\"}]]}",
        "{\"list\":[[{\"id\":0.5,\"lang\":\"de\",\"translation\":\"x\"}]]}",
        "[]",
    };
    for (const QByteArray &data : cases) {
        SCOPED_TRACE(data.constData());
        UserDefaults::standard().setTypesLocalizations(data);
        const auto table = loadTypesLocalizations();
        EXPECT_EQ(localizedTypeName(QStringLiteral("de"), *table, TypeEnum::Breaking), QStringLiteral("Aufhebend"));
        EXPECT_EQ(UserDefaults::standard().typesLocalizations(), table->toJson());
    }
}

TEST_F(TypeNames, ShortOrLongTablesAreNormalisedToTen)
{
    // Written by something else: two lists, and a duplicate language.
    UserDefaults::standard().setTypesLocalizations(
        "{\"list\":[[{\"id\":0,\"lang\":\"de\",\"translation\":\"Eins\"},{\"id\":0,\"lang\":\"de\",\"translation\":\"Zwei\"}],[]]}");
    const auto table = loadTypesLocalizations();
    ASSERT_EQ(table->list().size(), 10);
    EXPECT_EQ(localizedTypeName(QStringLiteral("de"), *table, TypeEnum::Breaking), QStringLiteral("Eins"));
    EXPECT_EQ(localizedTypeName(QStringLiteral("de"), *table, TypeEnum::Removed), QStringLiteral("Removed"));

    QList<TypeLocalizationListCodable::TypeList> eleven(11);
    eleven[10].append(TypeTranslation::create(10, QStringLiteral("en"), QStringLiteral("Extra")));
    table->setList(eleven);
    EXPECT_EQ(table->list().size(), 10);

    // Equality of entries is by type alone.
    EXPECT_EQ(TypeTranslation(3, QStringLiteral("en"), QStringLiteral("a")),
              TypeTranslation(3, QStringLiteral("de"), QStringLiteral("b")));
}
