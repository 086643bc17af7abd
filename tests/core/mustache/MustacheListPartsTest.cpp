// Long lists rendered in parts on several threads give what rendering their
// items one after the other gives: the same text, the same pieces joined, and
// the same error (kind, line, message) when a limit or a filter stops them.

#include "mustache/MustacheData.h"
#include "mustache/MustacheTemplate.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace tq {
namespace {

// `count` entries {name, flag, notes: [{note}]}: entry i has i % 4 notes, its
// flag is set on every third entry, and names carry characters that are
// escaped. It keeps nothing of what it is asked, so threads may share it.
class EntriesData final : public MustacheData
{
public:
    explicit EntriesData(int count) : m_count(count) {}

    // Nodes here carry no pointer; role and index alone say what a node is, so every method below
    // works it out again from those two fields.
    Node root() const override { return {nullptr, Root, 0}; }
    // Ids are positions in m_keys (title 0 through note 5); an unknown key gets QList::indexOf's
    // -1, which no case in find() accepts.
    int keyId(QStringView key) const override { return int(m_keys.indexOf(key)); }
    // Goes by the key id only and ignores the key text; a child keeps its parent's index, so the
    // Name, Flag and Notes of entry 9 all carry 9.
    bool find(Node map, int keyId, QStringView, Node *found) const override
    {
        switch (map.role) {
        case Root:
            if (keyId == 0)
                *found = {nullptr, Title, 0};
            else if (keyId == 1)
                *found = {nullptr, Entries, 0};
            else
                return false;
            return true;
        case Entry:
            if (keyId == 2)
                *found = {nullptr, Name, map.index};
            else if (keyId == 3)
                *found = {nullptr, Flag, map.index};
            else if (keyId == 4)
                *found = {nullptr, Notes, map.index};
            else
                return false;
            return true;
        // A note has only the key note, and its text node keeps the note's index.
        case Note:
            if (keyId != 5)
                return false;
            *found = {nullptr, NoteText, map.index};
            return true;
        // Lists and plain values have no keys, so lookups inside them fail and names must be found
        // in an outer context.
        default:
            return false;
        }
    }
    // Matches find() and next(): the three roles find() accepts are maps, and the two roles next()
    // walks are lists.
    Shape shape(Node node) const override
    {
        switch (node.role) {
        case Root:
        case Entry:
        case Note:
            return Shape::Map;
        case Entries:
        case Notes:
            return Shape::List;
        default:
            return Shape::Value;
        }
    }
    MustacheValue value(Node node) const override
    {
        switch (node.role) {
        case Title:
            return QStringLiteral("Entries & more");
        case Name:
            // For entry 9 this gives <entry 9 "''"> with 9 % 7 = 2 apostrophes, so names hold <,
            // >, " and ' for escaping to change.
            return QStringLiteral("<entry %1 \"%2\">").arg(node.index).arg(QString(node.index % 7, QLatin1Char('\'')));
        case Flag:
            // Entries are numbered from 1, so entries 3, 6, 9 and so on are flagged.
            return node.index % 3 == 0;
        case NoteText:
            return QStringLiteral("note %1").arg(node.index);
        default:
            // Structural nodes have no value of their own and give an empty value.
            return MustacheValue();
        }
    }
    // The cursor lives in the caller's position and is advanced before use: from 0, entries get
    // indexes 1 to m_count, and the Notes list of entry i yields i * 10 + 1 up to i * 10 + i % 4,
    // e.g. 71, 72, 73 for entry 7, while entry 4 yields none.
    bool next(Node list, qsizetype &position, Node *item) const override
    {
        if (list.role == Entries) {
            if (position >= m_count)
                return false;
            *item = {nullptr, Entry, int(++position)};
            return true;
        }
        if (list.role == Notes) {
            if (position >= list.index % 4)
                return false;
            *item = {nullptr, Note, list.index * 10 + int(++position)};
            return true;
        }
        return false;
    }

private:
    enum Role { Root, Title, Entries, Entry, Name, Flag, Notes, Note, NoteText };
    // Their order fixes the ids that find() switches on; reordering them changes what each id
    // means.
    const QStringList m_keys = {QStringLiteral("title"), QStringLiteral("entries"), QStringLiteral("name"),
                                QStringLiteral("flag"),  QStringLiteral("notes"),   QStringLiteral("note")};
    const int m_count;
};

// Outcome of one render() call: text and pieces stay empty when compiling or rendering fails, and
// error holds what compile or render() reported.
struct Rendered {
    std::optional<QString> text;
    std::optional<QStringList> pieces;
    MustacheError error;
};

// Compiles text, adds the registered label value and the loud filter the templates use, then
// renders once as text and once as pieces with the same limits and part setting.
Rendered render(const QString &text, const MustacheData &data, bool inParts,
                const MustacheTemplate::Limits &limits = MustacheTemplate::Limits())
{
    Rendered result;
    auto compiled = MustacheTemplate::compile(text, &result.error);
    EXPECT_TRUE(compiled.has_value()) << text.toStdString();
    // On a failed compile result.error already holds the parse error and both outputs stay empty.
    if (!compiled)
        return result;
    compiled->registerValue(QStringLiteral("label"), QStringLiteral("registered"));
    // Uppercases strings; any other value, a list included, gives an empty value.
    compiled->registerValue(QStringLiteral("loud"), MustacheValue::filter([](const MustacheValue &value) {
                                return value.type() == MustacheValue::Type::String
                                           ? MustacheValue(value.string()->toUpper())
                                           : MustacheValue();
                            }));
    compiled->setLimits(limits);
    compiled->setRendersListsInParts(inParts);
    result.text = compiled->render(data, &result.error);
    // The pieces error goes to its own variable so result.error stays the one from render().
    MustacheError piecesError;
    result.pieces = compiled->renderPieces(data, &piecesError);
    // Both ways of rendering must succeed or fail together.
    EXPECT_EQ(result.pieces.has_value(), result.text.has_value());
    return result;
}

const char *const kTemplates[] = {
    // Items with nested lists, inverted sections, registered values and
    // escaping.
    "{{title}}\n{{#entries}}{{name}} {{{name}}} {{#flag}}[{{label}}]{{/flag}}{{^flag}}-{{/flag}}"
    "{{#notes}}({{note}}){{/notes}}{{^notes}}none{{/notes}}\n{{/entries}}end {{title}}",
    // A section over a filter around the list, and a filter call inside it.
    "{{#loud}}{{#entries}}{{name}}|{{loud(name)}};{{/entries}}{{/loud}}",
    // The implicit iterator and a dotted name that falls through to the top.
    "{{#entries}}{{#notes}}{{.}}{{/notes}}{{entries.title}}{{title}}{{/entries}}",
    // Two long lists one after the other, and one inside an entry of another.
    "{{#entries}}a{{name}}{{/entries}}|{{#entries}}b{{#flag}}{{#entries}}{{/entries}}{{/flag}}{{/entries}}",
};

TEST(MustacheListParts, RenderAsOneItemAfterTheOther)
{
    // Counts run from an empty list and a single entry to lists just under, at and over 128
    // entries and far longer ones.
    for (const int count : {0, 1, 127, 128, 129, 1000, 5003}) {
        const EntriesData data(count);
        for (const char *text : kTemplates) {
            SCOPED_TRACE(testing::Message() << count << " entries: " << text);
            // Same template and data, once with parts off and once with them on; the plain text is
            // the reference.
            const Rendered plain = render(QString::fromUtf8(text), data, false);
            const Rendered parts = render(QString::fromUtf8(text), data, true);
            // Stops here so the optionals below are never dereferenced when empty.
            ASSERT_TRUE(plain.text && parts.text);
            EXPECT_EQ(*parts.text, *plain.text);
            // The pieces, joined with nothing between them, must give the plain text too.
            EXPECT_EQ(parts.pieces->join(QString()), *plain.text);
        }
    }
}

TEST(MustacheListParts, LongListsComeAsPiecesOfTheirOwn)
{
    const EntriesData data(5003);
    const Rendered parts = render(QStringLiteral("head{{#entries}}{{name}}{{/entries}}tail"), data, true);
    ASSERT_TRUE(parts.pieces);
    // With 5003 entries the list comes as more than one piece, and the text around it lands at the
    // two ends.
    EXPECT_GT(parts.pieces->size(), 1);
    EXPECT_TRUE(parts.pieces->first().startsWith(QStringLiteral("head")));
    EXPECT_TRUE(parts.pieces->last().endsWith(QStringLiteral("tail")));
    const Rendered plain = render(QStringLiteral("head{{#entries}}{{name}}{{/entries}}tail"), data, false);
    // With parts off the same template gives a single piece.
    EXPECT_EQ(plain.pieces->size(), 1);
}

TEST(MustacheListParts, StopWithTheErrorOfOneItemAfterTheOther)
{
    const QString listed = QStringLiteral("top\n{{#entries}}{{name}}\n{{#notes}}{{note}}{{/notes}}\n{{/entries}}");
    const EntriesData data(3000);
    // Length of the full output under default limits; the output-length cases below sit one under
    // it, at it, and behind a wider limit of it.
    const qsizetype fullLength = render(listed, data, false).text->size();

    // The wider length is asked for once per rendering, on whichever thread.
    auto asked = std::make_shared<std::atomic<int>>(0);
    // The first limit of 100 is far below the output, so the wider length is always asked for; the
    // shared atomic counter is copied into the callback so it can be bumped from any thread.
    const auto widened = [asked](qint64 length) {
        MustacheTemplate::Limits limits;
        limits.maxOutputLength = 100;
        limits.widerOutputLength = [asked, length] {
            ++*asked;
            return length;
        };
        return limits;
    };
    const auto limited = [](qint64 steps, qint64 output) {
        MustacheTemplate::Limits limits;
        limits.maxSteps = steps;
        limits.maxOutputLength = output;
        return limits;
    };
    const struct {
        const char *name;
        QString text;
        MustacheTemplate::Limits limits;
        bool renders;
    } cases[] = {
        {"too many steps early", listed, limited(500, 64'000'000), false},
        {"too many steps late", listed, limited(20'000, 64'000'000), false},
        {"too long early", listed, limited(50'000'000, 1'000), false},
        {"too long by one", listed, limited(50'000'000, fullLength - 1), false},
        {"exactly long enough", listed, limited(50'000'000, fullLength), true},
        {"widened enough", listed, widened(fullLength), true},
        {"widened too little", listed, widened(fullLength - 1), false},
        {"missing filter in an item", QStringLiteral("{{#entries}}\n{{#flag}}{{nothing(name)}}{{/flag}}{{/entries}}"),
         MustacheTemplate::Limits(), false},
        {"not a filter in an item", QStringLiteral("{{#entries}}\n\n{{name(name)}}{{/entries}}"),
         MustacheTemplate::Limits(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        *asked = 0;
        const Rendered plain = render(c.text, data, false, c.limits);
        const int askedPlain = *asked;
        const Rendered parts = render(c.text, data, true, c.limits);
        // The parts rendering must ask for the wider length as often as the plain one did.
        EXPECT_EQ(*asked - askedPlain, askedPlain);
        EXPECT_LE(askedPlain, 2); // render() and renderPieces()
        // Plain and parts rendering must agree on whether each case finishes.
        ASSERT_EQ(plain.text.has_value(), c.renders);
        ASSERT_EQ(parts.text.has_value(), c.renders);
        if (c.renders) {
            EXPECT_EQ(*parts.text, *plain.text);
            continue;
        }
        // A failed case must stop with the same kind, line and message both ways.
        EXPECT_EQ(parts.error.kind, plain.error.kind);
        EXPECT_EQ(parts.error.line, plain.error.line);
        EXPECT_EQ(parts.error.message, plain.error.message);
        // Keeps two equal empty messages from passing the checks above.
        EXPECT_FALSE(plain.error.message.isEmpty());
    }
}

} // namespace
} // namespace tq
