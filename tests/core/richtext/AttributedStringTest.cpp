/*
 * Tests AttributedString, a text paired with a list of runs that each cover a stretch of
 * characters and share one attribute set, and TextAttributes, whose fields are optional so a set
 * can leave any of them unset. The tests edit strings through append, insert, remove, replace,
 * setAttributes and mergeAttributes, then check that run lengths add up to the text length and
 * that equal neighbouring runs have merged. Small helpers build one-field attribute sets and
 * flatten runs into text and bold pairs. A seeded random test compares every edit against a
 * per-character model, and the last two tests look at memory reuse by long texts.
 */
#include "richtext/AttributedString.h"

#include <gtest/gtest.h>

#include <random>

using namespace tq;

namespace {

// Sets only bold; every other field stays unset, which matters when these sets are compared
// against merged or split ones.
TextAttributes bold()
{
    TextAttributes a;
    a.bold = true;
    return a;
}

TextAttributes red()
{
    TextAttributes a;
    a.foregroundColor = QColor(Qt::red);
    return a;
}

// Runs as (text, bold?) pairs for compact comparisons.
QList<std::pair<QString, bool>> boldRuns(const AttributedString &s)
{
    QList<std::pair<QString, bool>> result;
    // Each run's text is cut from the string by summing the lengths of the runs before it; an
    // unset bold reads as false, so a plain run and one with bold false look the same here.
    qsizetype position = 0;
    for (const AttributeRun &run : s.runs()) {
        result.append({s.text().mid(position, run.length), run.attributes->bold.value_or(false)});
        position += run.length;
    }
    return result;
}

} // namespace

// Merging copies every field that is set on the newer set, even one set to false as bold shows;
// fields the newer leaves unset, like fontFamily, keep the older value, and fields neither sets
// stay unset.
TEST(TextAttributesTest, MergeTakesEveryValueTheNewerSetsAndKeepsTheRest)
{
    TextAttributes older;
    older.fontFamily = QStringLiteral("Helvetica");
    older.fontSize = 12;
    older.bold = true;
    TextAttributes newer;
    newer.fontSize = 18;
    newer.bold = false;
    newer.foregroundColor = QColor(Qt::blue);

    older.merge(newer);
    EXPECT_EQ(older.fontFamily, QStringLiteral("Helvetica"));
    EXPECT_EQ(older.fontSize, 18);
    EXPECT_EQ(older.bold, false);
    EXPECT_EQ(older.foregroundColor, QColor(Qt::blue));
    EXPECT_FALSE(older.italic.has_value());
}

// Alignment, head indent and writing direction go to the paragraph part and the colour to the
// character part; the two parts share no field, which is why merging one into the other rebuilds
// the original.
TEST(TextAttributesTest, ParagraphAndCharacterPartsSplitTheFields)
{
    TextAttributes a = red();
    a.alignment = TextAlignment::Center;
    a.headIndent = 10;
    a.baseWritingDirection = WritingDirection::RightToLeft;
    EXPECT_EQ(a.paragraphAttributes().alignment, TextAlignment::Center);
    EXPECT_EQ(a.paragraphAttributes().baseWritingDirection, WritingDirection::RightToLeft);
    EXPECT_FALSE(a.paragraphAttributes().foregroundColor.has_value());
    EXPECT_EQ(a.characterAttributes(), red());
    // Each half merged into the other gives the whole back; the direction counts in equality.
    EXPECT_EQ(a.characterAttributes().mergedWith(a.paragraphAttributes()), a);
    TextAttributes leftToRight = a;
    leftToRight.baseWritingDirection = WritingDirection::LeftToRight;
    EXPECT_NE(leftToRight, a);
}

TEST(AttributedStringTest, EditsKeepRunsCoveringTheTextAndMergeEqualNeighbours)
{
    AttributedString s(QStringLiteral("Hello "));
    s.append(QStringLiteral("bold"), bold());
    s.append(QStringLiteral(" world"));
    EXPECT_EQ(boldRuns(s), (QList<std::pair<QString, bool>>{{"Hello ", false}, {"bold", true}, {" world", false}}));

    // Position 6 is just after "Hello ", and the 4 characters removed are exactly "bold", leaving
    // two plain runs side by side.
    s.remove(6, 4);  // "Hello  world": the two plain runs become one
    EXPECT_EQ(s.text(), QStringLiteral("Hello  world"));
    EXPECT_EQ(s.runs().size(), 1);

    // Inserting a bold "X" at the same spot splits the merged plain run into three runs again.
    s.insert(6, AttributedString(QStringLiteral("X"), bold()));
    EXPECT_EQ(boldRuns(s), (QList<std::pair<QString, bool>>{{"Hello ", false}, {"X", true}, {" world", false}}));

    // Clearing attributes over the whole length gives every character the empty set, so all runs
    // collapse into one.
    s.setAttributes(0, s.length(), {});
    EXPECT_EQ(s.runs().size(), 1);
    qsizetype total = 0;
    for (const AttributeRun &run : s.runs())
        total += run.length;
    EXPECT_EQ(total, s.length());
}

// Runs share their attributes; attributes made apart still compare by value,
// so equal neighbours merge whichever way they came in.
TEST(AttributedStringTest, AttributesMadeApartCompareByValue)
{
    EXPECT_EQ(SharedTextAttributes(bold()), SharedTextAttributes(bold()));
    EXPECT_NE(SharedTextAttributes(bold()), SharedTextAttributes(red()));
    EXPECT_TRUE(SharedTextAttributes(TextAttributes{}).isEmpty());
    EXPECT_EQ(SharedTextAttributes(TextAttributes{}), SharedTextAttributes());

    // Each append and insert makes its own shared bold set; comparison by value is what lets "a",
    // "d", "b" and "c" end up in one run, and merging bold into bold changes nothing.
    AttributedString s;
    s.append(QStringLiteral("a"), bold());
    s.append(QStringLiteral("b"), bold());
    s.append(AttributedString(QStringLiteral("c"), bold()));
    s.insert(1, AttributedString(QStringLiteral("d"), bold()));
    s.mergeAttributes(0, 2, bold());
    EXPECT_EQ(s.text(), QStringLiteral("adbc"));
    EXPECT_EQ(s.runs().size(), 1);
}

// Appending a text given up takes its runs over: the result is the one
// appending a copy gives, whether the first run merges or not, into an empty
// text or after a reserve.
TEST(AttributedStringTest, AppendingATextGivenUpEqualsAppendingACopy)
{
    const auto plain = [](const QString &text) { return AttributedString(text); };
    const auto strong = [](const QString &text) { return AttributedString(text, bold()); };
    AttributedString mixed(QStringLiteral("b"), bold());
    mixed.append(QStringLiteral("p"));
    mixed.append(QStringLiteral("r"), red());
    // The cases cover an empty target, an added first run equal to the target's last run, one that
    // differs from it, an empty added text, and a single run that merges entirely into the target.
    const struct {
        const char *name;
        AttributedString before;
        AttributedString added;
    } cases[] = {
        {"into nothing", AttributedString(), mixed},
        {"first run merges", strong(QStringLiteral("a")), mixed},
        {"first run apart", plain(QStringLiteral("a")), mixed},
        {"nothing added", mixed, AttributedString()},
        {"one run merging whole", strong(QStringLiteral("a")), strong(QStringLiteral("c"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool reserved : {false, true}) {
            AttributedString copied = c.before;
            AttributedString moved = c.before;
            // Only the moved-into string reserves, so capacity set beforehand must not change what
            // appending gives.
            if (reserved)
                moved.reserve(64, 8);
            copied.append(c.added);
            AttributedString givenUp = c.added;
            moved.append(std::move(givenUp));
            EXPECT_EQ(moved.text(), copied.text());
            EXPECT_EQ(moved.runs(), copied.runs());
            // The moved-from text must be left empty in both its characters and its runs.
            EXPECT_TRUE(givenUp.isEmpty());
            EXPECT_TRUE(givenUp.runs().isEmpty());
        }
    }
}

TEST(AttributedStringTest, AnUnsharedCopyIsEqualAndHasBuffersAndAttributesOfItsOwn)
{
    AttributedString s(QStringLiteral("plain "));
    s.append(QStringLiteral("bold"), bold());
    s.append(QStringLiteral(" red"), red());
    const AttributedString copy = s.unsharedCopy();
    EXPECT_EQ(copy, s);
    // Different data pointers show the copy's text has its own buffer instead of sharing one
    // through Qt's implicit sharing.
    EXPECT_NE(copy.text().constData(), s.text().constData());
    ASSERT_EQ(copy.runs().size(), 3);
    // The loop starts at 1, so only the bold and red runs are compared by address.
    for (qsizetype i = 1; i < 3; ++i)
        EXPECT_NE(&copy.runs()[i].attributes.get(), &s.runs()[i].attributes.get()) << i;
    EXPECT_TRUE(AttributedString().unsharedCopy().isEmpty());
}

TEST(AttributedStringTest, ReplaceWithPlainTextTakesTheAttributesOfTheReplacedText)
{
    AttributedString s(QStringLiteral("a "));
    s.append(QStringLiteral("{{tag}}"), bold());
    s.append(QStringLiteral(" b"));
    // Position 2 and length 7 cover exactly "{{tag}}"; plain replacement text takes the bold of
    // the span it replaces.
    s.replace(2, 7, QStringLiteral("value"));
    EXPECT_EQ(boldRuns(s), (QList<std::pair<QString, bool>>{{"a ", false}, {"value", true}, {" b", false}}));

    // With extra attributes, the given values win.
    TextAttributes plain;
    plain.bold = false;
    // "value" now spans positions 2 to 6, so length 5 replaces it whole with "v"; the given bold
    // false overrides the bold it would otherwise inherit.
    s.replace(2, 5, QStringLiteral("v"), plain);
    EXPECT_EQ(s.text(), QStringLiteral("a v b"));
    EXPECT_EQ(s.attributesAt(2).bold, false);
}

TEST(AttributedStringTest, MidCopiesTextWithItsAttributes)
{
    AttributedString s(QStringLiteral("ab"));
    s.append(QStringLiteral("cd"), bold());
    s.append(QStringLiteral("ef"), red());
    // From "abcdef", position 1 and length 4 give "bcde": one plain character, then "cd" bold,
    // then "e" red, so three runs with the first of length 1.
    const AttributedString piece = s.mid(1, 4);
    EXPECT_EQ(piece.text(), QStringLiteral("bcde"));
    ASSERT_EQ(piece.runs().size(), 3);
    EXPECT_EQ(piece.runs()[0].length, 1);
    EXPECT_EQ(piece.runs()[1].attributes, bold());
    EXPECT_EQ(piece.runs()[2].attributes, red());
    // A start past the end gives an empty piece rather than failing, and leaving out the length
    // takes everything to the end: from 4, "ef".
    EXPECT_TRUE(s.mid(10, 3).isEmpty());
    EXPECT_EQ(s.mid(4).text(), QStringLiteral("ef"));
}

TEST(AttributedStringTest, IndexOfFindsTheFirstLiteralOccurrence)
{
    const AttributedString s(QStringLiteral("{{a}} {{A}} {{a}}"));
    struct Case { QString literal; qsizetype from; qsizetype expected; };
    // In "{{a}} {{A}} {{a}}" each token is five characters followed by a space, so matches start
    // at 0, 6 and 12; starting at 1 skips the first and finds 12. An empty literal and a start
    // past the end both give -1.
    const Case cases[] = {
        {QStringLiteral("{{a}}"), 0, 0},
        {QStringLiteral("{{a}}"), 1, 12},
        {QStringLiteral("{{A}}"), 0, 6},  // case-sensitive
        {QStringLiteral("{{b}}"), 0, -1},
        {QString(), 0, -1},
        {QStringLiteral("{{a}}"), 99, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.indexOf(c.literal, c.from), c.expected) << c.literal.toStdString() << " from " << c.from;
}

TEST(AttributedStringTest, CharacterCountCountsUserPerceivedCharacters)
{
    struct Case { QString text; qsizetype count; };
    // Counts are of user-perceived characters, not UTF-16 units, so a joined emoji made of several
    // code points counts as one.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("⚡️x"), 2},                        // emoji with variation selector
        {QStringLiteral("👩‍💻"), 1},                         // joined emoji
        {QStringLiteral("e\u0301"), 1},                     // combining accent
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttributedString::characterCount(c.text), c.count) << c.text.toStdString();
    // The first character of "⚡️x" takes two UTF-16 units, the symbol and its variation selector,
    // so character 1, the x, starts at unit 2.
    EXPECT_EQ(AttributedString::positionOfCharacter(QStringLiteral("⚡️x"), 1), 2);
}

// Random edits checked against a plain model that keeps one attribute set per
// character; the runs must always describe the same and stay well formed.
TEST(AttributedStringTest, RandomEditsKeepRunsConsistent)
{
    // A fixed seed makes every run of the test replay the same edits, so a failure reported at a
    // given step can be reproduced.
    std::mt19937 random(12345);
    // pick(n) gives a value from 0 to n-1; below, position may equal the length, which edits at
    // the very end, and length ranges from 0 to whatever is left after position.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto attributes = [&]() {
        TextAttributes a;
        // Four equally likely choices, empty, bold, italic or a font size of 10, 11 or 12, keep
        // equal neighbours frequent so merging is exercised often.
        switch (pick(4)) {
        case 0: break;
        case 1: a.bold = true; break;
        case 2: a.italic = true; break;
        default: a.fontSize = 10 + pick(3); break;
        }
        return a;
    };
    auto randomText = [&](QList<TextAttributes> &model) {
        AttributedString s;
        const int pieces = pick(4);
        for (int p = 0; p < pieces; ++p) {
            const TextAttributes a = attributes();
            // Each piece is 1 to 4 copies of one letter, and the model gets one entry per
            // character with that piece's attributes.
            const QString text(pick(4) + 1, QChar(u'a' + pick(26)));
            s.append(text, a);
            for (qsizetype i = 0; i < text.size(); ++i)
                model.append(a);
        }
        return s;
    };

    AttributedString s;
    QList<TextAttributes> model;
    for (int step = 0; step < 5000; ++step) {
        const qsizetype position = pick(int(s.length()) + 1);
        const qsizetype length = pick(int(s.length() - position) + 1);
        // Values 0 and 1 both replace, so replace is twice as likely as remove, setAttributes or
        // the mid check.
        switch (pick(5)) {
        case 0:
        case 1: {
            QList<TextAttributes> inserted;
            const AttributedString replacement = randomText(inserted);
            s.replace(position, length, replacement);
            model.remove(position, length);
            for (qsizetype i = 0; i < inserted.size(); ++i)
                model.insert(position + i, inserted[i]);
            break;
        }
        case 2:
            s.remove(position, length);
            model.remove(position, length);
            break;
        case 3: {
            const TextAttributes a = attributes();
            s.setAttributes(position, length, a);
            for (qsizetype i = position; i < position + length; ++i)
                model[i] = a;
            break;
        }
        default: {
            // The mid check leaves the string unchanged and compares each character of the piece
            // with the model.
            const AttributedString piece = s.mid(position, length);
            ASSERT_EQ(piece.length(), length);
            for (qsizetype i = 0; i < length; ++i)
                ASSERT_EQ(piece.attributesAt(i), model[position + i]);
            break;
        }
        }
        ASSERT_EQ(s.length(), model.size());
        qsizetype covered = 0;
        // After every step each run must be non-empty, differ from the run before it and match the
        // model for each character it covers; together the runs must cover the whole text.
        for (qsizetype r = 0; r < s.runs().size(); ++r) {
            ASSERT_GT(s.runs()[r].length, 0) << "step " << step;
            if (r > 0) {
                ASSERT_NE(s.runs()[r - 1].attributes, s.runs()[r].attributes) << "step " << step;
            }
            for (qsizetype i = 0; i < s.runs()[r].length; ++i)
                ASSERT_EQ(s.runs()[r].attributes, model[covered + i]) << "step " << step;
            covered += s.runs()[r].length;
        }
        ASSERT_EQ(covered, s.length());
        // A replace adds at most 3 pieces of 4 characters, so the text never passes 212
        // characters, and each trim brings it back to at most 112.
        if (s.length() > 200) {
            s.remove(0, 100);
            model.remove(0, 100);
        }
    }
}

// A long text grows in memory kept from an earlier long text and leaves its
// own for the next one, and keeps its characters and runs throughout, also
// when what it appends is given up.
TEST(AttributedStringTest, LongTextsGrowInKeptMemory)
{
    const auto buildLong = [](bool givenUp) {
        AttributedString text;
        QString expected;
        for (int i = 0; i < 20000; ++i) {
            // Alternating bold and red means no two neighbouring pieces merge, so each of the
            // 20000 pieces keeps its own run.
            AttributedString piece(QStringLiteral("piece %1 ").arg(i), i % 2 ? bold() : red());
            expected += piece.text();
            if (givenUp)
                text.append(std::move(piece));
            else
                text.append(piece);
        }
        EXPECT_EQ(text.text(), expected);
        EXPECT_EQ(text.runs().size(), 20000);
        qsizetype covered = 0;
        for (const AttributeRun &run : text.runs())
            covered += run.length;
        EXPECT_EQ(covered, expected.size());
        return text;
    };

    // Only the address is kept; the text is gone once the block ends, and the pointer is only
    // compared, never read.
    const QChar *first = nullptr;
    {
        const AttributedString text = buildLong(false);
        first = text.text().constData();
        // A copy shares its memory: giving it up keeps nothing yet.
        const AttributedString copy = text;
    }
    // The next long text ends in the same memory.
    const AttributedString next = buildLong(true);
    EXPECT_EQ(next.text().constData(), first);
}

// A long text that is gone leaves its memory for the next one, but nothing
// of what its runs held: a picture of one of them is freed with the text.
TEST(AttributedStringTest, ALongTextGoneKeepsNoneOfItsAttachments)
{
    // The array is 1 << 20 bytes. QByteArray is implicitly shared, so isDetached is false while
    // the attachment still refers to the same data.
    QByteArray picture(1 << 20, 'p');
    {
        TextAttributes withPicture;
        withPicture.attachment = TextAttachment{QStringLiteral("picture.png"), picture, 0, 0};
        AttributedString text;
        text.append(QString(QChar(0xFFFC)), withPicture);
        // 10000 alternating runs after the attachment make this a long text in the sense of the
        // previous test.
        for (int i = 0; i < 10000; ++i)
            text.append(QStringLiteral("x"), i % 2 ? bold() : red());
        EXPECT_FALSE(picture.isDetached());
    }
    // Once the text is destroyed nothing else refers to the data, so the array is detached again,
    // showing that the attachment was not kept along with the reused memory.
    EXPECT_TRUE(picture.isDetached());
}
