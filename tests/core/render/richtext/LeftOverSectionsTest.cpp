// The clean-up of the sections that a release's steps leave over, and the
// group sections a grouped block keeps, against a plain reference: the same
// loops over plain text, each search made from the start of the text as it
// stands, each edit made in place.

#include "PlainSectionCleanUp.h"

#include "render/RichTextFilling.h"
#include "render/TemplateBuilder.h"

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Release.h"
#include "model/TypeTranslation.h"
#include "model/Version.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::test;

namespace {

struct Fixture
{
    ChangelogPtr changelog = Changelog::create();

    ReleasePtr release(const SectionMode &mode) const { return releaseFor(mode); }

    QString fill(const QString &body, const SectionMode &mode, const QString &lang) const
    {
        const QString text = mode.grouped ? openOf(QStringLiteral("changesgrouped")) + body
                                                + closeOf(QStringLiteral("changesgrouped"))
                                          : body;
        return RichTextFilling::fillReleaseRTFD(*release(mode), {}, AttributedString(text), lang, *changelog).text();
    }
};

const SectionMode kModes[] = {
    {"group sections that go", QStringLiteral("feature-group"), false, true, false},
    {"group sections that stay", QStringLiteral("feature-group"), true, true, false},
    {"group sections that go, in a grouped block", QStringLiteral("feature-group"), false, true, true},
    {"group sections that stay, in a grouped block", QStringLiteral("feature-group"), true, true, true},
    {"patch sections that go", QStringLiteral("version_showPatch"), false, false, false},
    {"patch sections that stay", QStringLiteral("version_showPatch"), true, false, false},
};

// The pieces templates are made of: the markers, "{{type}}", and halves of
// them that join into whole ones where what stood between them goes.
QStringList piecesOf(const QString &name)
{
    const qsizetype half = name.size() / 2;
    return {openOf(name),
            closeOf(name),
            kType,
            QStringLiteral("x"),
            QStringLiteral("{{#") + name.left(half),
            QStringLiteral("{{/") + name.left(half),
            name.mid(half) + QStringLiteral("}}"),
            QStringLiteral("{{ty"),
            QStringLiteral("pe}}")};
}

// Checks every template of up to `length` pieces, and `count` longer ones
// made at random (half of them mostly of "{{type}}" tags, as many as a
// section is edited in one pass for); stops at the first difference.
void checkAgainstReference(const Fixture &f, const SectionMode &mode, const QString &lang, int length, int count)
{
    const QString typeName = TemplateBuilder::typeNames(lang, *f.changelog)[size_t(TypeEnum::Feature)];
    const QStringList pieces = piecesOf(mode.name);
    const auto check = [&](const QString &body) {
        const QString expected = plainReleaseFilling(body, mode, typeName);
        const QString filled = f.fill(body, mode, lang);
        EXPECT_EQ(filled.toStdString(), expected.toStdString()) << mode.what << ", " << lang.toStdString() << ": " << body.toStdString();
        return filled == expected;
    };
    QList<QString> bodies = {QString()};
    for (int n = 1; n <= length; ++n) {
        QList<QString> longer;
        for (const QString &body : bodies) {
            for (const QString &piece : pieces) {
                if (!check(body + piece))
                    return;
                longer.append(body + piece);
            }
        }
        bodies = longer;
    }
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        QString body;
        const bool manyTags = i % 2 == 1;
        const int n = length + 1 + int(random.bounded(manyTags ? 40 : 12));
        for (int k = 0; k < n; ++k)
            body += manyTags && random.bounded(2) ? kType : pieces[random.bounded(int(pieces.size()))];
        if (!check(body))
            return;
    }
}

} // namespace

TEST(LeftOverSectionsTest, CleanUpAsThePlainLoopsDoIt)
{
    Fixture f;
    for (const SectionMode &mode : kModes)
        checkAgainstReference(f, mode, QStringLiteral("en"), 4, 3000);
}

TEST(LeftOverSectionsTest, AnEmptyTypeNameJoinsWhatStandsAroundItsTag)
{
    Fixture f;
    const QString lang = QStringLiteral("zz");
    TypeLocalizationListCodable &table = *f.changelog->typesLocalizations();
    const auto entries = table.entries(TypeEnum::Feature);
    table.setEntries(TypeEnum::Feature, entries + QList{TypeTranslation::create(TypeEnum::Feature, lang, QString())});
    ASSERT_TRUE(TemplateBuilder::typeNames(lang, *f.changelog)[size_t(TypeEnum::Feature)].isEmpty());
    for (const SectionMode &mode : kModes) {
        if (mode.group && mode.shown)
            checkAgainstReference(f, mode, lang, 4, 3000);
    }
    table.setEntries(TypeEnum::Feature, entries);
}

TEST(LeftOverSectionsTest, KeptTypeNamesTakeTheStyleOfTheirTagsFirstCharacter)
{
    Fixture f;
    const SectionMode mode = kModes[1];
    const QString typeName = TemplateBuilder::typeNames(QStringLiteral("en"), *f.changelog)[size_t(TypeEnum::Feature)];
    // Many sections one after the other and one inside the other, each tag
    // in a style of its own.
    AttributedString templ;
    for (int i = 0; i < 200; ++i)
        templ.append(openOf(mode.name));
    for (int i = 0; i < 400; ++i) {
        TextAttributes style;
        style.fontSize = 10 + i % 7;
        style.bold = i % 2 == 0;
        templ.append(QStringLiteral("{"), style);
        templ.append(QStringLiteral("{type}}"));
        templ.append(i % 2 ? closeOf(mode.name) : QStringLiteral(" "));
    }
    const AttributedString out =
        RichTextFilling::fillReleaseRTFD(*f.release(mode), {}, templ, QStringLiteral("en"), *f.changelog);
    ASSERT_EQ(out.text(), QString(typeName + u' ' + typeName).repeated(200));
    for (int i = 0; i < 400; ++i) {
        const qsizetype at = i / 2 * (2 * typeName.size() + 1) + (i % 2) * (typeName.size() + 1);
        EXPECT_EQ(out.attributesAt(at).fontSize, 10 + i % 7) << i;
        EXPECT_EQ(out.attributesAt(at + typeName.size() - 1).bold, i % 2 == 0) << i;
    }
}
