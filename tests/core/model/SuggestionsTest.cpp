/*
 * Tests Suggestions, a list of SuggestionName entries, each an id and a name, decoded from a JSON
 * array of strings. The default list is built from a bundled resource, and another constructor
 * takes optional bytes. The tests cover the matching() filter over typed text and the JSON round
 * trip of one entry. LogCapture gathers log lines so decode errors can be checked by category,
 * level and text.
 */
#include "model/Suggestions.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace tq;

TEST(Suggestions, ResourceHoldsTitles)
{
    // Two default lists decode the same resource: their names agree but their ids differ, so each
    // construction mints fresh identifiers.
    const Suggestions first;
    const Suggestions second;
    ASSERT_FALSE(first.objects().isEmpty());
    ASSERT_EQ(first.objects().size(), second.objects().size());
    EXPECT_EQ(first.objects().first().name, second.objects().first().name);
    EXPECT_NE(first.objects().first().id, second.objects().first().id);
    // A resource name that does not exist yields an empty optional rather than an empty array.
    EXPECT_FALSE(readResourceJSON(QStringLiteral("noSuchFile")).has_value());
}

TEST(Suggestions, DecodingRules)
{
    struct Case {
        std::optional<QByteArray> data;
        QStringList names;
        bool logged;
    };
    // Duplicates and the empty string are kept, in input order. An empty array or no data gives an
    // empty list silently. A non-string element, an object, a bare string or invalid JSON each
    // give an empty list and log an error.
    const Case cases[] = {
        {QByteArray("[\"Changes\", \"News\", \"News\", \"\"]"),
         {QStringLiteral("Changes"), QStringLiteral("News"), QStringLiteral("News"), QString()}, false},
        {QByteArray("[]"), {}, false},
        {std::nullopt, {}, false},
        {QByteArray("[\"A\", 3]"), {}, true},
        {QByteArray("{\"a\": \"b\"}"), {}, true},
        {QByteArray("\"A\""), {}, true},
        {QByteArray("not json"), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data ? c.data->constData() : "none");
        // A fresh capture per case keeps one case's errors from counting toward the next.
        test::LogCapture logs;
        const Suggestions suggestions(c.data);
        QStringList names;
        for (const auto &entry : suggestions.objects())
            names.append(entry.name);
        EXPECT_EQ(names, c.names);
        // Only Error-level lines in the "Global" category count, and each must carry the "Decode
        // failed: " prefix.
        const QStringList errors = logs.texts(QStringLiteral("Global"), LogLevel::Error);
        EXPECT_EQ(!errors.isEmpty(), c.logged);
        for (const QString &line : errors)
            EXPECT_TRUE(line.startsWith(QStringLiteral("Decode failed: "))) << qPrintable(line);
    }
}

TEST(Suggestions, TypingNarrowsToTheTitlesThatContainIt)
{
    // Empty or blank input returns all entries in order. Matching ignores case and surrounding
    // spaces, so "NEW " finds "What's New". A whole title matches itself, while longer text
    // matches nothing.
    const Suggestions suggestions(QByteArray(R"(["Changelog", "Release Notes", "What's New", "Release History"])"));
    const struct {
        QString typed;
        QStringList names;
    } cases[] = {
        {QString(), {QStringLiteral("Changelog"), QStringLiteral("Release Notes"), QStringLiteral("What's New"),
                     QStringLiteral("Release History")}},
        {QStringLiteral("  "), {QStringLiteral("Changelog"), QStringLiteral("Release Notes"), QStringLiteral("What's New"),
                                QStringLiteral("Release History")}},
        {QStringLiteral("release"), {QStringLiteral("Release Notes"), QStringLiteral("Release History")}},
        {QStringLiteral("NEW "), {QStringLiteral("What's New")}},
        {QStringLiteral("log"), {QStringLiteral("Changelog")}},
        {QStringLiteral("Release Notes"), {QStringLiteral("Release Notes")}},
        {QStringLiteral("Release Notes 2"), {}},
        {QStringLiteral("z"), {}},
    };
    for (const auto &c : cases) {
        QStringList names;
        for (const SuggestionName &entry : suggestions.matching(c.typed))
            names.append(entry.name);
        EXPECT_EQ(names, c.names) << c.typed.toStdString();
    }
    // The entries are the list's own, identifiers included.
    EXPECT_EQ(suggestions.matching(QStringLiteral("log")).value(0).id, suggestions.objects().first().id);
}

TEST(Suggestions, JsonForm)
{
    const SuggestionName name{QUuid::createUuid(), QStringLiteral("Release Notes")};
    const auto back = SuggestionName::fromJson(name.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, name.id);
    EXPECT_EQ(back->name, name.name);
    // An object whose "name" is a number and that has no id must not decode.
    EXPECT_FALSE(SuggestionName::fromJson(QJsonObject{{QStringLiteral("name"), 1}}));
}
