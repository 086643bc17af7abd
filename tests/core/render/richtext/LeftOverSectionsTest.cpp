// The clean-up of the sections that a release's steps leave over, and the
// group sections a grouped block keeps, against a plain reference: the same
// loops over plain text, each search made from the start of the text as it
// stands, each edit made in place.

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

namespace {

QString openOf(const QString &name) { return QStringLiteral("{{#") + name + QStringLiteral("}}"); }
QString closeOf(const QString &name) { return QStringLiteral("{{/") + name + QStringLiteral("}}"); }
const QString kType = QStringLiteral("{{type}}");

void removeFirst(QString &text, const QString &literal)
{
    const qsizetype position = text.indexOf(literal);
    if (position >= 0)
        text.remove(position, literal.size());
}

// Every occurrence in one pass from the start; what joins where one went is
// not searched again.
void removeAll(QString &text, const QString &literal)
{
    QString result;
    qsizetype done = 0;
    for (qsizetype position = text.indexOf(literal); position >= 0; position = text.indexOf(literal, done)) {
        result += text.mid(done, position - done);
        done = position + literal.size();
    }
    text = result + text.mid(done);
}

// Keeps the section [open, close) found: its "{{type}}" tags get the name.
void keepGroup(QString &text, qsizetype open, qsizetype close, const QString &openMarker, const QString &closeMarker,
               const QString &typeName)
{
    qsizetype innerEnd = close;
    qsizetype position = open + openMarker.size();
    while ((position = text.indexOf(kType, position)) >= 0 && position + kType.size() <= innerEnd) {
        text.replace(position, kType.size(), typeName);
        innerEnd += typeName.size() - kType.size();
        position += typeName.size();
    }
    text.remove(innerEnd, closeMarker.size());
    text.remove(open, openMarker.size());
}

// The sections of a name left over: the first opening marker and the first
// closing marker after it, again and again; then the lone markers.
void cleanUp(QString &text, const QString &name, bool keep, bool group, const QString &typeName)
{
    const QString open = openOf(name);
    const QString close = closeOf(name);
    for (;;) {
        const qsizetype o = text.indexOf(open);
        const qsizetype c = text.indexOf(close);
        if (o < 0 || c < 0 || c < o + open.size())
            break;
        if (group && keep) {
            keepGroup(text, o, c, open, close, typeName);
        } else if (keep) {
            text.remove(c, close.size());
            text.remove(o, open.size());
        } else {
            text.remove(o, c + close.size() - o);
        }
    }
    removeAll(text, open);
    removeAll(text, close);
}

// How the release's steps and its clean-up treat the sections of a name.
struct Mode
{
    const char *what;
    QString name;
    bool shown = false;    // the release has what keeps the section
    bool group = false;    // a type's group section
    bool grouped = false;  // inside a grouped block
};

// The filling of `body` as a release section, for the sections of one name.
QString reference(const QString &body, const Mode &mode, const QString &typeName)
{
    const QString open = openOf(mode.name);
    const QString close = closeOf(mode.name);
    const QString groupedOpen = openOf(QStringLiteral("changesgrouped"));
    const QString groupedClose = closeOf(QStringLiteral("changesgrouped"));
    QString text = mode.grouped ? groupedOpen + body + groupedClose : body;
    const auto pair = [&](qsizetype *o, qsizetype *c) {
        *o = text.indexOf(open);
        *c = text.indexOf(close);
        return *o >= 0 && *c >= 0 && *c >= *o + open.size();
    };
    qsizetype o = 0;
    qsizetype c = 0;
    // The steps of the release.
    if (mode.grouped && text.contains(groupedOpen) && text.contains(groupedClose) && pair(&o, &c)
        && c + close.size() < text.size()) {
        if (mode.shown)
            keepGroup(text, o, c, open, close, typeName);
        else
            text.remove(o, c + close.size() + 1 - o);
    }
    if (!mode.group) {
        if (mode.shown) {
            removeFirst(text, open);
            removeFirst(text, close);
        } else if (pair(&o, &c)) {
            text.remove(o, c + close.size() - o);
        }
    }
    removeFirst(text, groupedOpen);
    removeFirst(text, groupedClose);
    // The clean-up, of the name and then of the type's list sections (which
    // can form where a group section went with the character after it).
    cleanUp(text, mode.name, mode.shown, mode.group, typeName);
    if (mode.group)
        cleanUp(text, QStringLiteral("feature"), false, false, typeName);
    removeAll(text, kType);
    return text;
}

struct Fixture
{
    ChangelogPtr changelog = Changelog::create();

    ReleasePtr release(const Mode &mode) const
    {
        ReleasePtr release = Release::create();
        release->setVersion(Version::create(1, 2, mode.shown && !mode.group ? 3 : 0, false, 0, QString()));
        release->setReleaseDate(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        if (mode.shown && mode.group)
            release->appendChange(Change::create(TypeEnum(TypeEnum::Feature), QStringLiteral("New")));
        return release;
    }

    QString fill(const QString &body, const Mode &mode, const QString &lang) const
    {
        const QString text = mode.grouped ? openOf(QStringLiteral("changesgrouped")) + body
                                                + closeOf(QStringLiteral("changesgrouped"))
                                          : body;
        return RichTextFilling::fillReleaseRTFD(*release(mode), {}, AttributedString(text), lang, *changelog).text();
    }
};

const Mode kModes[] = {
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
void checkAgainstReference(const Fixture &f, const Mode &mode, const QString &lang, int length, int count)
{
    const QString typeName = TemplateBuilder::typeNames(lang, *f.changelog)[size_t(TypeEnum::Feature)];
    const QStringList pieces = piecesOf(mode.name);
    const auto check = [&](const QString &body) {
        const QString expected = reference(body, mode, typeName);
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
    for (const Mode &mode : kModes)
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
    for (const Mode &mode : kModes) {
        if (mode.group && mode.shown)
            checkAgainstReference(f, mode, lang, 4, 3000);
    }
    table.setEntries(TypeEnum::Feature, entries);
}

TEST(LeftOverSectionsTest, KeptTypeNamesTakeTheStyleOfTheirTagsFirstCharacter)
{
    Fixture f;
    const Mode mode = kModes[1];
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
