// Data read through lookups: a source of its own, built on nothing but the
// MustacheData interface, renders like a data tree; keys it does not know
// are never asked for; registered values and filters still sit beneath it.

#include "mustache/MustacheData.h"
#include "mustache/MustacheTemplate.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tq {
namespace {

// The numbers 1 to `count`: {title, numbers: [{n, even, square: {n}}]}.
class NumbersData final : public MustacheData
{
public:
    explicit NumbersData(int count) : m_count(count) {}

    mutable QStringList asked; // keys passed to find()

    Node root() const override { return {nullptr, Root, 0}; }
    int keyId(QStringView key) const override { return int(m_keys.indexOf(key)); }
    bool find(Node map, int keyId, QStringView key, Node *found) const override
    {
        asked.append(key.toString());
        EXPECT_EQ(m_keys.value(keyId), key);
        switch (map.role) {
        case Root:
            if (keyId == 0)
                *found = {nullptr, Title, 0};
            else if (keyId == 1)
                *found = {nullptr, Numbers, 0};
            else
                return false;
            return true;
        case Number:
        case Square:
            if (keyId == 2)
                *found = {nullptr, Value, map.role == Square ? map.index * map.index : map.index};
            else if (keyId == 3 && map.role == Number)
                *found = {nullptr, Even, map.index};
            else if (keyId == 4 && map.role == Number)
                *found = {nullptr, Square, map.index};
            else
                return false;
            return true;
        default:
            return false;
        }
    }
    Shape shape(Node node) const override
    {
        switch (node.role) {
        case Root:
        case Number:
        case Square:
            return Shape::Map;
        case Numbers:
            return Shape::List;
        default:
            return Shape::Value;
        }
    }
    MustacheValue value(Node node) const override
    {
        switch (node.role) {
        case Title:
            return QStringLiteral("<Numbers>");
        case Value:
            return node.index;
        case Even:
            return node.index % 2 == 0;
        default:
            return MustacheValue();
        }
    }
    bool next(Node list, qsizetype &position, Node *item) const override
    {
        if (list.role != Numbers || position >= m_count)
            return false;
        *item = {nullptr, Number, int(++position)};
        return true;
    }

private:
    enum Role { Root, Title, Numbers, Number, Square, Value, Even };
    const QStringList m_keys = {QStringLiteral("title"), QStringLiteral("numbers"), QStringLiteral("n"),
                                QStringLiteral("even"), QStringLiteral("square")};
    const int m_count;
};

QString fill(const QString &text, const MustacheData &data)
{
    MustacheError error;
    auto compiled = MustacheTemplate::compile(text, &error);
    if (!compiled)
        return QStringLiteral("ERROR: ") + error.description();
    compiled->registerValue(QStringLiteral("label"), QStringLiteral("registered"));
    compiled->registerValue(QStringLiteral("twice"), MustacheValue::filter([](const MustacheValue &value) {
                                return value.type() == MustacheValue::Type::Int ? MustacheValue(value.toInt() * 2)
                                                                                : MustacheValue();
                            }));
    const auto rendered = compiled->render(data, &error);
    return rendered ? *rendered : QStringLiteral("ERROR: ") + error.description();
}

TEST(MustacheDataTest, RendersWhatTheTagsAskFor)
{
    const struct {
        const char *text;
        int count;
        const char *expected;
    } cases[] = {
        {"{{title}}|{{{title}}}", 3, "&lt;Numbers&gt;|<Numbers>"},
        {"{{#numbers}}{{n}}{{#even}}e{{/even}}{{^even}}o{{/even}},{{/numbers}}", 4, "1o,2e,3o,4e,"},
        // Dotted names, and lookups that fall through to the outer maps.
        {"{{#numbers}}{{square.n}}:{{#square}}{{n}}{{even}}{{title}}{{/square}} {{/numbers}}", 2,
         "1:1false&lt;Numbers&gt; 4:4true&lt;Numbers&gt; "},
        {"{{^numbers}}none{{/numbers}}{{#numbers}}never{{/numbers}}", 0, "none"},
        {"{{#numbers}}{{.}}{{/numbers}}{{numbers}}|{{#title}}{{.}}{{/title}}", 2, "|&lt;Numbers&gt;"},
        // Registered values and filters beneath the data.
        {"{{label}}{{#numbers}}{{twice(n)}}{{label}} {{/numbers}}", 2, "registered2registered 4registered "},
        {"{{#twice}}{{#numbers}}{{n}}{{/numbers}}{{/twice}}", 3, "246"},
        {"{{numbers(n)}}", 1, "ERROR: Rendering error at line 1: Not a filter: \"numbers\""},
        {"{{missing(n)}}", 1, "ERROR: Rendering error at line 1: Missing filter \"missing\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fill(QString::fromUtf8(c.text), NumbersData(c.count)).toStdString(), std::string(c.expected));
    }
}

TEST(MustacheDataTest, KeysTheDataDoesNotKnowAreNotAskedFor)
{
    const NumbersData data(2);
    EXPECT_EQ(fill(QStringLiteral("{{#numbers}}{{n}}{{label}}{{other.n}}{{/numbers}}"), data),
              QStringLiteral("1registered2registered"));
    EXPECT_FALSE(data.asked.contains(QStringLiteral("label")));
    EXPECT_FALSE(data.asked.contains(QStringLiteral("other")));
    EXPECT_TRUE(data.asked.contains(QStringLiteral("n")));
}

} // namespace
} // namespace tq
