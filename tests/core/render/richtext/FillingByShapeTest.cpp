#include "render/FillingShape.h"
#include "render/RichTextFilling.h"
#include "render/TemplateBuilder.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"
#include "richtext/BuiltInRichText.h"

#include <gtest/gtest.h>

using namespace tq;

namespace {

TextAttributes style(int variant)
{
    TextAttributes a;
    a.bold = variant % 2 == 1;
    a.italic = variant % 3 == 2;
    a.fontSize = 10 + variant;
    if (variant % 4 == 3)
        a.foregroundColor = QColor(Qt::darkGreen);
    return a;
}

// A template from pieces of text, piece i in style i (0 unstyled), so that
// every value takes a style that tells which tag it replaced.
AttributedString styled(std::initializer_list<QString> pieces)
{
    AttributedString s;
    int variant = 0;
    for (const QString &piece : pieces)
        s.append(piece, variant++ == 0 ? TextAttributes{} : style(variant));
    return s;
}

// A document with every kind of entry and release the filling tells apart:
// every type, shown and hidden changes, empty and translated texts,
// categories with and without a title, zero, one and three tags (one with
// no title), patch and beta versions, releases with no change, releases
// alike in all but whether their entries are empty, and enough releases
// that they are filled in parts.
ChangelogPtr variedChangelog()
{
    ChangelogPtr changelog = Changelog::create();
    changelog->config()->setAppName(QStringLiteral("Quill"));
    changelog->config()->setChangelogTitle(QStringLiteral("History"));
    changelog->config()->setChangelogSubtitle(QString());
    const QList<CategoryPtr> categories = {
        nullptr, Category::create(QStringLiteral("Core")), Category::create(QString()),
        Category::create(QStringLiteral("UI"), {Localization::create(QStringLiteral("de"), QStringLiteral("Oberfläche"))}),
    };
    const QList<TagPtr> tags = {Tag::create(QStringLiteral("Mac")), Tag::create(QString()),
                                Tag::create(QStringLiteral("Linux"))};

    QList<ReleasePtr> releases;
    ReleasePtr unreleased = Release::create();
    unreleased->setUnreleased(true);
    unreleased->setContent(QStringLiteral("Soon"));
    unreleased->appendChange(Change::create(TypeEnum(TypeEnum::Perf), QStringLiteral("Faster")));
    releases.append(unreleased);
    for (int r = 0; r < 150; ++r) {
        ReleasePtr release = Release::create();
        release->setVersion(Version::create(1, r, r % 3, r % 5 == 0, r % 4, QString()));
        release->setReleaseDate(QDateTime(QDate(2023, 1, 1).addDays(r), QTime(12, 0)));
        release->setContent(r % 4 == 0 ? QString() : QStringLiteral("Release %1").arg(r));
        if (r % 6 == 1)
            release->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Ausgabe %1").arg(r))});
        for (int c = 0; c < r % 7; ++c) {
            const int n = r + c;
            ChangePtr change = Change::create(TypeEnum(TypeEnum::Value(n % 10)),
                                              n % 6 == 0 ? QString() : QStringLiteral("Change %1.%2").arg(r).arg(c));
            change->setCategory(categories[n % 4]);
            const int tagCount = QList<int>{0, 1, 3}[n % 3];
            change->setTags(tags.mid(0, tagCount));
            if (n % 5 == 2)
                change->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Änderung %1").arg(n))});
            if (n % 11 == 3)
                change->setVisible(false);
            release->appendChange(change);
        }
        releases.append(release);
    }
    // Releases alike in all but whether their only change's entry is empty.
    for (int r = 0; r < 4; ++r) {
        ReleasePtr release = Release::create();
        release->setVersion(Version::create(2, r, 0, false, 0, QString()));
        release->setContent(QStringLiteral("Alike"));
        release->appendChange(Change::create(TypeEnum(TypeEnum::Perf), r % 2 ? QStringLiteral("Perf %1").arg(r) : QString()));
        releases.append(release);
    }
    changelog->setReleases(releases);
    return changelog;
}

struct Case
{
    const char *name;
    AttributedString templ;
};

QList<Case> templates()
{
    QList<Case> cases;
    for (const char *name : {"rftdTemplate", "rftdTemplate_2"})
        cases.append({name, loadBuiltInRichText(QString::fromLatin1(name)).value_or(AttributedString())});
    cases.append({"every tag in an entry, styled",
                  styled({QStringLiteral("{{appName}}{{#releases}}"), QStringLiteral("{{version_major}}."),
                          QStringLiteral("{{version_minor}}{{#version_showPatch}}.{{version_patch}}{{/version_showPatch}}"),
                          QStringLiteral("{{#version_betaVersion}}b{{version_beta}}{{/version_betaVersion}} {{content}}\n"),
                          QStringLiteral("{{#changes}}{{emoji}} "), QStringLiteral("{{type}}: {{content}} ("),
                          QStringLiteral("{{category}}) {{#tags}}"), QStringLiteral("[{{tag}}]"),
                          QStringLiteral("{{/tags}} {{releasedate}} {{version_major}} {{appName}} {{changelogTitle}}"),
                          QStringLiteral(" {{#fixed-group}}{{type}}{{/fixed-group}}{{#version_showPatch}}p{{/version_showPatch}}"),
                          QStringLiteral("\n{{/changes}}{{/releases}}")})});
    cases.append({"markers formed by empty values",
                  styled({QStringLiteral("{{#releases}}{{{{content}}content}}|{{#changes}}<{{{{content}}category}}"),
                          QStringLiteral("|{{{{category}}tag}}|{{#ta{{category}}gs}}"), QStringLiteral("[{{tag}}]"),
                          QStringLiteral("{{/ta{{content}}gs}}{{#t{{tag}}ags}}x{{/tags}}>{{/changes}}{{/releases}}")})});
    cases.append({"tags repeating the change's text",
                  styled({QStringLiteral("{{#releases}}{{#changes}}{{#tags}}"), QStringLiteral("{{content}}:"),
                          QStringLiteral("{{tag}};{{category}}"), QStringLiteral("{{/tags}}/{{content}}\n{{/changes}}{{/releases}}")})});
    cases.append({"lone and crossed markers in entries",
                  styled({QStringLiteral("{{#releases}}{{#changes}}{{/tags}}{{content}}{{#tags}}"),
                          QStringLiteral("{{tag}}{{#feature-group}}{{/changes}}{{/releases}}{{/feature-group}}")})});
    cases.append({"grouped, a removed group taking the first character after it",
                  styled({QStringLiteral("{{#releases}}{{#changesgrouped}}{{#feature-group}}G {{type}}"),
                          QStringLiteral("{{/feature-group}}{{#breaking}}"), QStringLiteral("- {{content}}\n{{/breaking}}"),
                          QStringLiteral("{{#feature}}* {{content}} {{category}}{{/feature}}{{#fixed-group}}F"),
                          QStringLiteral("{{/fixed-group}}{{/changesgrouped}}{{/releases}}")})});
    cases.append({"grouped, nested type sections and markers formed by empty entries",
                  styled({QStringLiteral("{{#releases}}{{#changesgrouped}}{{#fixed}}F{{content}}"),
                          QStringLiteral("{{#feature}}N{{content}}{{/feature}}{{/fixed}}{{{{#perf}}{{content}}{{/perf}}"),
                          QStringLiteral("content}}{{#improvement}}{{#tags}}{{tag}}{{/tags}}{{/improvement}}"),
                          QStringLiteral("{{/changesgrouped}}{{/releases}}")})});
    cases.append({"a tag formed where the entries leave nothing",
                  styled({QStringLiteral("{{#releases}}{{{{#changes}}"), QStringLiteral("{{content}}"),
                          QStringLiteral("{{/changes}}appName}}|{{/releases}}")})});
    cases.append({"unreleased and releases sharing entries",
                  styled({QStringLiteral("{{#unreleased}}U {{content}}{{#changes}}"), QStringLiteral("{{content}}"),
                          QStringLiteral("{{/changes}}{{/unreleased}}{{#releases}}{{#changes}}{{type}}{{/changes}}{{/releases}}")})});
    cases.append({"a template holding characters of the private use area",
                  styled({QStringLiteral("{{#releases}}{{#changes}}\uE800\uF000{{content}}\uE801"),
                          QStringLiteral("{{category}}\uF7FF{{/changes}}{{/releases}}")})});
    return cases;
}

::testing::AssertionResult sameFilling(const AttributedString &byShape, const AttributedString &plain)
{
    if (byShape.text() != plain.text()) {
        qsizetype at = 0;
        while (at < byShape.length() && at < plain.length() && byShape.text().at(at) == plain.text().at(at))
            ++at;
        return ::testing::AssertionFailure() << "texts differ at " << at << ": \""
                                             << byShape.text().mid(at, 40).toStdString() << "\" instead of \""
                                             << plain.text().mid(at, 40).toStdString() << "\"";
    }
    for (qsizetype i = 0; i < plain.length(); ++i) {
        if (!(byShape.attributesAt(i) == plain.attributesAt(i)))
            return ::testing::AssertionFailure() << "attributes differ at " << i << " in \""
                                                 << plain.text().mid(std::max<qsizetype>(0, i - 20), 40).toStdString()
                                                 << "\"";
    }
    if (!(byShape.runs() == plain.runs()))
        return ::testing::AssertionFailure() << "runs differ: " << byShape.runs().size() << " against "
                                             << plain.runs().size();
    return ::testing::AssertionSuccess();
}

} // namespace

// Filling by shape gives the text and the styles of the plain filling, for
// every template and every kind of entry and release.
TEST(FillingByShapeTest, GivesThePlainFillingOfEveryTemplate)
{
    const ChangelogPtr changelog = variedChangelog();
    for (const Case &c : templates()) {
        ASSERT_FALSE(c.templ.isEmpty()) << c.name;
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("de")}) {
            const AttributedString plain = RichTextFilling::fillTemplateRTFD(c.templ, lang, *changelog, 99999,
                                                                             RichTextFilling::Path::Plain);
            const AttributedString byShape = RichTextFilling::fillTemplateRTFD(c.templ, lang, *changelog, 99999,
                                                                               RichTextFilling::Path::ByShape);
            EXPECT_TRUE(sameFilling(byShape, plain)) << c.name << " " << lang.toStdString();
            EXPECT_GT(plain.length(), 100) << c.name;
        }
    }
}

// A record is the template text with its styles and the places of the
// values; a stand-in that does not come through whole refuses the record.
TEST(FillingByShapeTest, RecordsTemplateTextAndPlacesOfValues)
{
    AttributedString filled(QStringLiteral("a "), style(1));
    filled.append(FillingShape::standIn(1), style(2));
    filled.append(QStringLiteral(" b "));
    filled.append(FillingShape::standIn(0));
    filled.append(FillingShape::standIn(1), style(2));
    const std::optional<FillingShape> shape = FillingShape::record(filled, 2);
    ASSERT_TRUE(shape.has_value());
    const QString zero = QStringLiteral("zero");
    const QString one = QStringLiteral("one");
    const QList<const QString *> values = {&zero, &one};
    AttributedString out(QStringLiteral(">"));
    shape->appendFilled(out, values);
    AttributedString expected(QStringLiteral(">"));
    expected.append(QStringLiteral("a "), style(1));
    expected.append(QStringLiteral("one"), style(2));
    expected.append(QStringLiteral(" b zero"));
    expected.append(QStringLiteral("one"), style(2));
    EXPECT_EQ(out.text(), expected.text());
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(shape->filledLength(values), expected.length() - 1);

    const QString half = FillingShape::standIn(0).left(1);
    const QString other = FillingShape::standIn(0).right(1);
    for (const QString &broken : {half, other, half + QStringLiteral("x") + other, FillingShape::standIn(2)})
        EXPECT_FALSE(FillingShape::record(AttributedString(QStringLiteral("a") + broken), 2).has_value());
    EXPECT_TRUE(FillingShape::holdsStandIns(QStringLiteral("x") + other));
    EXPECT_FALSE(FillingShape::holdsStandIns(QStringLiteral("{{content}} \uE000")));
}
