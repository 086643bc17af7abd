/*
 * Builds the model objects the rendering tests share: a bare changelog with the given config
 * texts, single releases, changes with chosen flags, and one fixed sample changelog assembled from
 * those helpers. describe turns a template data value into a one-line string for failure messages,
 * recursing through lists and maps. Each helper returns a newly created object, so a test may
 * change what it gets without affecting another test.
 */
#include "TextFixtures.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"

namespace tq::test {

ChangelogPtr emptyChangelog(const QString &appName, const QString &title, const QString &subtitle)
{
    auto changelog = Changelog::create();
    changelog->config()->setAppName(appName);
    changelog->config()->setChangelogTitle(title);
    changelog->config()->setChangelogSubtitle(subtitle);
    return changelog;
}

// Sets version, content and date but never calls setUnreleased, so the release keeps whatever
// unreleased state Release::create gives it.
ReleasePtr releasedRelease(qint64 major, qint64 minor, qint64 patch, const QString &content, const QDateTime &date)
{
    auto release = Release::create();
    release->setVersion(Version::create(major, minor, patch));
    release->setContent(content);
    release->setReleaseDate(date);
    return release;
}

// No version or date is set; a test that needs a version on an unreleased release sets one itself.
ReleasePtr unreleasedRelease(const QString &content)
{
    auto release = Release::create();
    release->setUnreleased(true);
    release->setContent(content);
    return release;
}

ChangePtr change(TypeEnum type, const QString &content, bool visible, bool trash)
{
    auto result = Change::create(type, content);
    result->setVisible(visible);
    result->setTrash(trash);
    return result;
}

// Releases are stored as 1.0.0, unreleased, 1.1.0 beta 2, 1.0.1, a hidden 0.9.0 and a trashed
// 2.0.0, so any order a filling shows must come from sorting, not from storage. The texts hold <,
// & and double quotes, so any escaping a filling does shows up in its output.
ChangelogPtr sampleChangelog()
{
    auto changelog = emptyChangelog(QStringLiteral("Quill & Co"), QStringLiteral("Changelog"),
                                    QStringLiteral("What's new in <Quill>"));
    Config &config = *changelog->config();
    config.setTitleTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Änderungen"))});

    auto ui = Category::create(QStringLiteral("UI"),
                               {Localization::create(QStringLiteral("de"), QStringLiteral("Oberfläche"))});
    auto sync = Category::create(QStringLiteral("Sync"));
    auto user = Tag::create(QStringLiteral("User"));
    auto mac = Tag::create(QStringLiteral("Mac"));
    config.setCategoryList({ui, sync});
    config.setTagList({user, mac});

    // Stored order is not version order.
    auto first = releasedRelease(1, 0, 0, QStringLiteral("First release."),
                                 QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    auto initial = change(TypeEnum::Feature, QStringLiteral("Initial <release>"));
    initial->setCategory(ui);
    initial->setTags({user});
    first->setChanges({initial, change(TypeEnum::Fixed, QStringLiteral("Crash on start"))});

    auto unreleased = unreleasedRelease(QStringLiteral("Coming soon"));
    auto dark = change(TypeEnum::Feature, QStringLiteral("Dark mode"));
    dark->setCategory(ui);
    dark->setTags({user, mac});
    // The unreleased release holds one visible change, one with visible false and one trashed, so
    // filters on both flags each have something to drop.
    unreleased->setChanges({dark, change(TypeEnum::Fixed, QStringLiteral("Hidden fix"), false),
                            change(TypeEnum::Docs, QStringLiteral("Trashed docs"), true, true)});

    // This release gets empty content, unlike the other released ones.
    auto beta = releasedRelease(1, 1, 0, QString(), QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
    beta->version()->setBetaVersion(true);
    beta->version()->setBeta(2);
    auto faster = change(TypeEnum::Improvement, QStringLiteral("Faster sync"));
    faster->setCategory(sync);
    beta->setChanges({faster, change(TypeEnum::Security, QStringLiteral("Don't log tokens"))});

    auto patch = releasedRelease(1, 0, 1, QStringLiteral("Patch release."),
                                 QDateTime(QDate(2024, 4, 2), QTime(18, 45)));
    auto quotes = change(TypeEnum::Fixed, QStringLiteral("Fix \"quotes\" & ampersands"));
    quotes->setTags({mac});
    patch->setChanges({quotes, change(TypeEnum::Perf, QStringLiteral("Start faster"))});

    auto hidden = releasedRelease(0, 9, 0, QStringLiteral("Hidden release"));
    hidden->setVisible(false);
    auto trashed = releasedRelease(2, 0, 0, QStringLiteral("Trashed release"));
    trashed->setTrash(true);

    changelog->setReleases({first, unreleased, beta, patch, hidden, trashed});
    return changelog;
}

// Doubles go through std::to_string, which prints six decimals, so 1.5 reads "1.500000". Strings
// are wrapped in quotes without escaping what is inside them.
std::string describe(const MustacheValue &value)
{
    switch (value.type()) {
    case MustacheValue::Type::Null:
        return "null";
    case MustacheValue::Type::Bool:
        return value.toBool() ? "true" : "false";
    case MustacheValue::Type::Int:
        return std::to_string(value.toInt());
    case MustacheValue::Type::Double:
        return std::to_string(value.toDouble());
    case MustacheValue::Type::String:
        return "\"" + value.toString().toStdString() + "\"";
    case MustacheValue::Type::List: {
        std::string text = "[";
        // text.size() > 1 holds once anything follows the opening bracket, so the separator goes
        // before every item but the first: a list of the ints 1 and 2 gives "[1, 2]".
        for (const MustacheValue &item : *value.list())
            text += (text.size() > 1 ? ", " : "") + describe(item);
        return text + "]";
    }
    case MustacheValue::Type::Map: {
        std::string text = "{";
        // Entries come out in the order entries() yields them; a map from a to true reads "{a:
        // true}".
        for (const auto &[key, item] : value.map()->entries())
            text += (text.size() > 1 ? ", " : "") + key.toStdString() + ": " + describe(item);
        return text + "}";
    }
    case MustacheValue::Type::Filter:
        return "<filter>";
    }
    // Reached only for a type value outside the listed enumerators, and then gives an empty
    // string.
    return {};
}

} // namespace tq::test
