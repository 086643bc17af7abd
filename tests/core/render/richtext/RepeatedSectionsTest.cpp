// Templates that repeat a section hundreds or thousands of times, one right
// after the other, nested or unclosed: the filling gives what plain loops
// over the text give, and what filling by shape gives is what filling each
// release the plain way gives, also where the template is long enough that
// its shape is only taken once the output budget is worked out.

#include "PlainSectionCleanUp.h"

#include "render/RichTextFilling.h"
#include "render/TemplateBuilder.h"

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Version.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::test;

namespace {

// Patch sections (a release with a patch number shows "version_showPatch")
// and group sections (a feature shows "feature-group").
const SectionMode kModes[] = {
    {"patch sections that go", QStringLiteral("version_showPatch"), false, false},
    {"patch sections that stay", QStringLiteral("version_showPatch"), true, false},
    {"group sections that go", QStringLiteral("feature-group"), false, true},
    {"group sections that stay", QStringLiteral("feature-group"), true, true},
};

// Thirty releases of ten changes each, every third with a patch number, as
// a document's preview fills them.
ChangelogPtr thirtyReleases()
{
    ChangelogPtr changelog = Changelog::create();
    changelog->config()->setAppName(QStringLiteral("Quill"));
    QList<ReleasePtr> releases;
    for (int r = 0; r < 30; ++r) {
        ReleasePtr release = Release::create();
        release->setVersion(Version::create(1, r, r % 3, false, 0, QString()));
        release->setReleaseDate(QDateTime(QDate(2024, 1, 1).addDays(r), QTime(12, 0)));
        release->setContent(QStringLiteral("Release %1 brings several improvements.").arg(r));
        for (int c = 0; c < 10; ++c)
            release->appendChange(Change::create(TypeEnum(TypeEnum::Value(c)), QStringLiteral("Change %1 of %2").arg(c).arg(r)));
        releases.append(release);
    }
    changelog->setReleases(releases);
    return changelog;
}

// `count` copies of `piece`, in turn bold and not.
AttributedString repeated(const QString &before, const QString &piece, int count, const QString &after)
{
    AttributedString templ(before);
    for (int i = 0; i < count; ++i) {
        TextAttributes style;
        style.bold = i % 2 == 0;
        templ.append(piece, style);
    }
    templ.append(after);
    return templ;
}

} // namespace

// Hundreds of sections in a row, with nothing, text or tags between their
// markers, nested, crossed or unclosed, and halves of tags that join where
// markers go.
TEST(RepeatedSectionsTest, SectionsInARowAreCleanedUpAsThePlainLoopsDoIt)
{
    const ChangelogPtr changelog = Changelog::create();
    const QString typeName = TemplateBuilder::typeNames(QStringLiteral("en"), *changelog)[size_t(TypeEnum::Feature)];
    for (const SectionMode &mode : kModes) {
        const QString open = openOf(mode.name);
        const QString close = closeOf(mode.name);
        // Halves of markers, which join where a section or its markers go.
        const QString openHalf = open.left(7);
        const QString closeHalf = close.left(7);
        const QString otherHalf = open.mid(7);
        const QStringList units = {
            open + close,
            open + QStringLiteral("x") + close,
            open + kType + close,
            open + kType + kType + close + QStringLiteral("x"),
            open + open + close + close,
            close + open,
            open + QStringLiteral("{{ty") + close + QStringLiteral("pe}}"),
            open + QStringLiteral("{{#feature}}") + close + QStringLiteral("{{/feature}}"),
            openHalf + open + close + otherHalf,
            closeHalf + open + QStringLiteral("x") + close + otherHalf + QStringLiteral("y"),
            openHalf + open + close + otherHalf + closeHalf + open + close + otherHalf,
        };
        for (const QString &unit : units) {
            for (const auto &[count, tail] : {std::pair{300, QString()}, std::pair{300, close.repeated(300)},
                                              std::pair{300, open + close}}) {
                const QString body = unit.repeated(count) + tail;
                const QString filled =
                    RichTextFilling::fillReleaseRTFD(*releaseFor(mode), {}, AttributedString(body), QStringLiteral("en"),
                                                     *changelog)
                        .text();
                EXPECT_EQ(filled, plainReleaseFilling(body, mode, typeName))
                    << mode.what << ": " << count << " of " << unit.toStdString() << " then "
                    << tail.left(40).toStdString();
            }
        }
    }
}

// Long templates of sections one right after the other: the first section
// of a release's changes takes its entries, the second loses its markers
// and its "{{content}}" takes the release's text, and the others go; of
// releases sections, the first takes the releases, the second's
// "{{content}}" is empty at the top, and the others go. Filled by shape,
// where the shape's record is long enough to need the budget worked out,
// as each release is filled the plain way.
TEST(RepeatedSectionsTest, LongTemplatesOfSectionsFillByShapeAsThePlainWay)
{
    const ChangelogPtr changelog = thirtyReleases();
    const QList<ReleasePtr> releases = TemplateBuilder::shownReleases(*changelog, 30);
    ASSERT_EQ(releases.size(), 30);
    QString changesExpected;
    QString releasesExpected;
    for (const ReleasePtr &release : releases) {
        for (const ChangePtr &change : release->changes())
            changesExpected += change->content();
        changesExpected += release->content();
        releasesExpected += release->content();
    }
    const QString changes = QStringLiteral("{{#changes}}{{content}}{{/changes}}");
    const QString releasesSection = QStringLiteral("{{#releases}}{{content}}{{/releases}}");
    struct Case
    {
        const char *what;
        AttributedString templ;
        QString expected;  // empty where only the two fillings are compared
    };
    const Case cases[] = {
        {"changes sections in a release",
         repeated(QStringLiteral("{{#releases}}"), changes, 5'000, QStringLiteral("{{/releases}}")), changesExpected},
        {"releases sections", repeated({}, releasesSection, 5'000, {}), releasesExpected},
        {"nested changes sections",
         repeated(QStringLiteral("{{#releases}}"), QStringLiteral("{{#changes}}"), 5'000,
                  QStringLiteral("{{content}}") + QStringLiteral("{{/changes}}").repeated(5'000)
                      + QStringLiteral("{{/releases}}")),
         {}},
        {"inverted changes sections",
         repeated(QStringLiteral("{{#releases}}"), QStringLiteral("{{^changes}}{{content}}{{/changes}}"), 5'000,
                  QStringLiteral("{{/releases}}")),
         {}},
        {"unclosed changes sections",
         repeated(QStringLiteral("{{#releases}}"), QStringLiteral("{{#changes}}{{content}}"), 5'000,
                  QStringLiteral("{{/releases}}")),
         {}},
    };
    for (const Case &c : cases) {
        const AttributedString byShape = RichTextFilling::fillTemplateRTFD(c.templ, QStringLiteral("en"), *changelog, 30,
                                                                           RichTextFilling::Path::ByShape);
        const AttributedString plain = RichTextFilling::fillTemplateRTFD(c.templ, QStringLiteral("en"), *changelog, 30,
                                                                         RichTextFilling::Path::Plain);
        EXPECT_TRUE(byShape == plain) << c.what;
        EXPECT_NE(plain.text(), TemplateBuilder::richTextTooLargeText()) << c.what;
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(plain.text(), c.expected) << c.what;
        }
    }
}
