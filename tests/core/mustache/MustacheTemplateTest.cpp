// What this engine adds to the shared Mustache behaviour: errors with kind,
// message and line, the CONTENT_TYPE pragma, filters and registered values,
// partials that cannot load, and bounds for hostile templates.

#include "MustacheJson.h"

#include "mustache/MustacheTemplate.h"


#include <gtest/gtest.h>

namespace tq {
namespace {

using test::mustacheFromJson;

// Compiles and renders; returns the text or "ERROR: " and the description.
QString fill(const QString &text, const MustacheValue &data,
             MustacheTemplate::ContentType type = MustacheTemplate::ContentType::Html)
{
    // Compile errors and render errors both come out as ERROR: followed by description(), so one
    // string comparison checks either.
    MustacheError error;
    auto compiled = MustacheTemplate::compile(text, &error, type);
    if (!compiled)
        return QStringLiteral("ERROR: ") + error.description();
    const auto rendered = compiled->render(data, &error);
    return rendered ? *rendered : QStringLiteral("ERROR: ") + error.description();
}

// One expected failure: name labels the test case, line is where the error is reported, message is
// the bare text and description the full string with kind and line.
struct ErrorCase {
    const char *name;
    const char *text;
    MustacheError::Kind kind;
    int line;
    const char *message;
    const char *description;
};

// Lets gtest print a case by its name in failure output instead of dumping the struct's bytes.
void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class MustacheErrors : public testing::TestWithParam<ErrorCase>
{
};

// An error can come from compile or from render; when compile succeeds, rendering an empty map
// must fail, and the error checked is whichever step failed.
TEST_P(MustacheErrors, CarryKindLineAndMessage)
{
    const ErrorCase &c = GetParam();
    MustacheError error;
    auto compiled = MustacheTemplate::compile(QString::fromUtf8(c.text), &error);
    if (compiled) {
        // A plain string under a filter's name, so text(a) reaches the not-a-filter error rather
        // than the missing-filter one.
        compiled->registerValue(QStringLiteral("text"), QStringLiteral("not a filter"));
        const auto rendered = compiled->render(mustacheFromJson("{}"), &error);
        ASSERT_FALSE(rendered) << "rendered: " << rendered->toStdString();
    }
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.message.toStdString(), std::string(c.message));
    EXPECT_EQ(error.description().toStdString(), std::string(c.description));
}

using Kind = MustacheError::Kind;

const ErrorCase errorCases[] = {
    {"UnclosedSection", "{{#releases}}\nx\n", Kind::ParseError, 1, "Unclosed section \"releases\"",
     "Parse error at line 1: Unclosed section \"releases\""},
    {"UnclosedInnerSection", "{{#a}}\n{{#b}}\n{{/a}}", Kind::ParseError, 3, "Unmatched closing tag",
     "Parse error at line 3: Unmatched closing tag"},
    {"UnclosedTag", "a\nb\n{{name", Kind::ParseError, 3, "Unclosed Mustache tag",
     "Parse error at line 3: Unclosed Mustache tag"},
    {"OpeningDelimiterAtEnd", "a {{", Kind::ParseError, 1, "Unclosed Mustache tag",
     "Parse error at line 1: Unclosed Mustache tag"},
    {"UnclosedTriple", "{{{a}}", Kind::ParseError, 1, "Unclosed Mustache tag",
     "Parse error at line 1: Unclosed Mustache tag"},
    {"ClosingWithoutOpening", "a\n{{/x}}", Kind::ParseError, 2, "Unmatched closing tag",
     "Parse error at line 2: Unmatched closing tag"},
    {"ClosingOtherSection", "{{#a}}\n{{/b}}", Kind::ParseError, 2, "Unmatched closing tag",
     "Parse error at line 2: Unmatched closing tag"},
    {"CrossedSections", "{{#a}}{{#b}}{{/a}}{{/b}}", Kind::ParseError, 1, "Unmatched closing tag",
     "Parse error at line 1: Unmatched closing tag"},
    {"LineAfterMultilineComment", "{{!\n\n}}\r\n{{/x}}", Kind::ParseError, 4, "Unmatched closing tag",
     "Parse error at line 4: Unmatched closing tag"},
    {"EmptyTag", "{{}}", Kind::ParseError, 1, "Missing tag name", "Parse error at line 1: Missing tag name"},
    {"EmptySection", "{{# }}{{/ }}", Kind::ParseError, 1, "Missing tag name",
     "Parse error at line 1: Missing tag name"},
    {"SpaceInName", "{{a b}}", Kind::ParseError, 1, "Invalid tag name \"a b\"",
     "Parse error at line 1: Invalid tag name \"a b\""},
    {"BrokenDottedName", "{{a..b}}", Kind::ParseError, 1, "Invalid tag name \"a..b\"",
     "Parse error at line 1: Invalid tag name \"a..b\""},
    {"UnclosedCall", "{{format(a}}", Kind::ParseError, 1, "Invalid tag name \"format(a\"",
     "Parse error at line 1: Invalid tag name \"format(a\""},
    {"OneDelimiter", "{{=<%>=}}", Kind::ParseError, 1, "Invalid set delimiters tag",
     "Parse error at line 1: Invalid set delimiters tag"},
    {"DelimiterWithEquals", "{{= a= b =}}", Kind::ParseError, 1, "Invalid set delimiters tag",
     "Parse error at line 1: Invalid set delimiters tag"},
    {"LatePragma", "{{a}}\n{{%CONTENT_TYPE:TEXT}}", Kind::ParseError, 2,
     "CONTENT_TYPE:TEXT pragma tag must prepend any Mustache variable, section, or partial tag.",
     "Parse error at line 2: CONTENT_TYPE:TEXT pragma tag must prepend any Mustache variable, section, or partial "
     "tag."},
    {"PragmaAfterEmptySection", "{{^a}}{{/a}}{{% CONTENT_TYPE:TEXT }}", Kind::ParseError, 1,
     "CONTENT_TYPE:TEXT pragma tag must prepend any Mustache variable, section, or partial tag.",
     "Parse error at line 1: CONTENT_TYPE:TEXT pragma tag must prepend any Mustache variable, section, or partial "
     "tag."},
    {"Partial", "x\n{{> header}}", Kind::TemplateNotFound, 2, "Partial template \"header\" not found",
     "Partial template \"header\" not found"},
    {"UnknownFilter", "x\n{{nofilter(a)}}", Kind::RenderError, 2, "Missing filter \"nofilter\"",
     "Rendering error at line 2: Missing filter \"nofilter\""},
    {"UnknownFilterInSection", "{{#nofilter(a)}}{{/nofilter(a)}}", Kind::RenderError, 1,
     "Missing filter \"nofilter\"", "Rendering error at line 1: Missing filter \"nofilter\""},
    {"NotAFilter", "{{text(a)}}", Kind::RenderError, 1, "Not a filter: \"text\"",
     "Rendering error at line 1: Not a filter: \"text\""},
};

// gtest takes this as the test-name suffix, so case names must stay unique and use only letters,
// digits and underscores.
std::string errorName(const testing::TestParamInfo<ErrorCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Template, MustacheErrors, testing::ValuesIn(errorCases), errorName);

TEST(MustacheErrorTest, DescriptionAndKindNames)
{
    MustacheError error;
    error.kind = MustacheError::Kind::ParseError;
    EXPECT_EQ(error.description(), QStringLiteral("Parse error"));
    error.message = QStringLiteral("Bad");
    EXPECT_EQ(error.description(), QStringLiteral("Parse error: Bad"));
    error.underlying = QStringLiteral("disk full");
    EXPECT_EQ(error.description(), QStringLiteral("Parse error: Bad (disk full)"));
    error.kind = MustacheError::Kind::RenderError;
    error.line = 7;
    EXPECT_EQ(error.description(), QStringLiteral("Rendering error at line 7: Bad (disk full)"));
    // TemplateNotFound drops the kind and the line, so with line still 7 the description is just
    // the message.
    error.kind = MustacheError::Kind::TemplateNotFound;
    error.underlying.clear();
    EXPECT_EQ(error.description(), QStringLiteral("Bad"));

    // kindName gives lower camel case names, apart from the wording used in description().
    EXPECT_EQ(MustacheError::kindName(MustacheError::Kind::TemplateNotFound), QStringLiteral("templateNotFound"));
    EXPECT_EQ(MustacheError::kindName(MustacheError::Kind::ParseError), QStringLiteral("parseError"));
    EXPECT_EQ(MustacheError::kindName(MustacheError::Kind::RenderError), QStringLiteral("renderError"));
}

TEST(MustachePragmaTest, ContentTypeTextTurnsEscapingOff)
{
    const MustacheValue data = mustacheFromJson(R"({"a": "Don't <b>&\""})");
    // In HTML mode ', <, >, & and " all become entities.
    EXPECT_EQ(fill(QStringLiteral("{{a}}"), data), QStringLiteral("Don&apos;t &lt;b&gt;&amp;&quot;"));
    // Standalone on its line, the pragma leaves no line behind.
    EXPECT_EQ(fill(QStringLiteral("{{%CONTENT_TYPE:TEXT}}\n{{a}}"), data), QStringLiteral("Don't <b>&\""));
    // Comments and delimiter changes may come first.
    EXPECT_EQ(fill(QStringLiteral("{{! c }}{{=<% %>=}}<%% CONTENT_TYPE:TEXT %><%a%>"), data),
              QStringLiteral("Don't <b>&\""));
    // Unknown pragmas are ignored.
    EXPECT_EQ(fill(QStringLiteral("{{%FILTERS}}{{a}}"), data), QStringLiteral("Don&apos;t &lt;b&gt;&amp;&quot;"));

    auto compiled = MustacheTemplate::compile(QStringLiteral("{{%CONTENT_TYPE:TEXT}}"));
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->contentType(), MustacheTemplate::ContentType::Text);
}

TEST(MustachePragmaTest, TextContentTypeAsCompileOption)
{
    const MustacheValue data = mustacheFromJson(R"({"a": "Don't <b>"})");
    // With Text chosen at compile time, double and triple braces render alike.
    EXPECT_EQ(fill(QStringLiteral("{{a}} {{{a}}}"), data, MustacheTemplate::ContentType::Text),
              QStringLiteral("Don't <b> Don't <b>"));
    // The placement rule holds whatever the starting content type.
    EXPECT_TRUE(fill(QStringLiteral("{{a}}{{%CONTENT_TYPE:TEXT}}"), data, MustacheTemplate::ContentType::Text)
                    .startsWith(QStringLiteral("ERROR: Parse error at line 1: CONTENT_TYPE:TEXT")));
}

// Uppercases strings; any other value gives an empty value, which renders as nothing.
MustacheValue upperFilter()
{
    return MustacheValue::filter([](const MustacheValue &value) -> MustacheValue {
        if (const QString *text = value.string())
            return text->toUpper();
        return MustacheValue();
    });
}

// Formats integers only, like a formatter that knows one kind of value.
MustacheValue numberFormatter()
{
    // 3 gives #3, while a string or a missing value gives an empty value.
    return MustacheValue::filter([](const MustacheValue &value) -> MustacheValue {
        if (value.type() == MustacheValue::Type::Int)
            return QStringLiteral("#") + QString::number(value.toInt());
        return MustacheValue();
    });
}

TEST(MustacheFilterTest, FilterCalls)
{
    auto compiled = MustacheTemplate::compile(
        QStringLiteral("{{upper(name)}}|{{{upper(name)}}}|{{format(n)}}|{{format(name)}}|{{format(missing)}}|"
                       "{{ upper( tools.wrap ) }}|{{#upper(name)}}[{{.}}]{{/upper(name)}}"));
    ASSERT_TRUE(compiled);
    compiled->registerValue(QStringLiteral("upper"), upperFilter());
    compiled->registerValue(QStringLiteral("format"), numberFormatter());
    const auto rendered = compiled->render(mustacheFromJson(R"({"name": "<a>", "n": 3, "tools": {"wrap": "w"}})"));
    ASSERT_TRUE(rendered);
    // Trace: upper(name) turns <a> into <A>, escaped in double braces and raw in triple; format(n)
    // gives #3; format(name) and format(missing) give nothing; spaces around name and argument are
    // allowed and the dotted argument resolves to w, then W; a section over a call makes its
    // result the context, so {{.}} shows the escaped <A>.
    EXPECT_EQ(*rendered, QStringLiteral("&lt;A&gt;|<A>|#3|||W|[&lt;A&gt;]"));
}

TEST(MustacheFilterTest, NestedCallsAndFiltersInData)
{
    const MustacheMap data{{QStringLiteral("upper"), upperFilter()},
                           {QStringLiteral("format"), numberFormatter()},
                           {QStringLiteral("items"), MustacheValue::List{1, 2}}};
    // Filters may come from the data as well as from registration; format(.) formats each item,
    // giving #1 #2, while format of the whole list yields nothing, so upper(format(items)) adds
    // nothing.
    EXPECT_EQ(fill(QStringLiteral("{{#items}}{{format(.)}} {{/items}}{{upper(format(items))}}"), data),
              QStringLiteral("#1 #2 "));
}

TEST(MustacheFilterTest, SectionOverFilterFormatsTheVariablesInside)
{
    auto compiled = MustacheTemplate::compile(QStringLiteral(
        "{{#format}}{{n}} {{name}} {{#list}}{{.}},{{/list}} {{#missing}}x{{/missing}}{{/format}} {{n}}"));
    ASSERT_TRUE(compiled);
    compiled->registerValue(QStringLiteral("format"), numberFormatter());
    const auto rendered = compiled->render(mustacheFromJson(R"({"n": 5, "name": "Joe", "list": [1, "b"]})"));
    ASSERT_TRUE(rendered);
    // Inside a section over a filter each variable goes through it: n gives #5 and list item 1
    // gives #1, while Joe and b, which the filter turns into nothing, are shown as they are; the
    // false missing section renders nothing and {{n}} after the section is a plain 5.
    EXPECT_EQ(*rendered, QStringLiteral("#5 Joe #1,b,  5"));
}

TEST(MustacheFilterTest, FilterThatFormatsNothing)
{
    // A date formatter over data without dates: the filter renders nothing,
    // the section changes nothing.
    auto compiled = MustacheTemplate::compile(
        QStringLiteral("[{{format(releasedate)}}][{{#format}}{{releasedate}}{{/format}}][{{^format}}no{{/format}}]"));
    ASSERT_TRUE(compiled);
    compiled->registerValue(QStringLiteral("format"),
                            MustacheValue::filter([](const MustacheValue &) { return MustacheValue(); }));
    const auto rendered = compiled->render(mustacheFromJson(R"({"releasedate": "2024-05-01"})"));
    ASSERT_TRUE(rendered);
    // The call renders empty, the section over the filter shows releasedate unchanged, and the
    // inverted section is skipped because a filter value is truthy.
    EXPECT_EQ(*rendered, QStringLiteral("[][2024-05-01][]"));
}

TEST(MustacheRegisteredValueTest, SitBeneathTheDataAndBelongToOneTemplate)
{
    auto compiled = MustacheTemplate::compile(QStringLiteral("{{a}} {{b}} {{#list}}{{b}}{{/list}}"));
    ASSERT_TRUE(compiled);
    compiled->registerValue(QStringLiteral("a"), QStringLiteral("first"));
    // The second registration of a replaces the first.
    compiled->registerValue(QStringLiteral("a"), QStringLiteral("registered"));
    compiled->registerValue(QStringLiteral("b"), QStringLiteral("hidden"));
    // The copy gets its own registered values: registering on copy leaves compiled unchanged.
    MustacheTemplate copy = *compiled;
    copy.registerValue(QStringLiteral("a"), QStringLiteral("copy"));

    const MustacheValue data = mustacheFromJson(R"({"b": "data", "list": [{}, {"b": "item"}]})");
    // Data's b hides the registered hidden; inside the list the empty item falls back to data's b
    // while the second item supplies its own.
    EXPECT_EQ(compiled->render(data).value_or(QString()), QStringLiteral("registered data dataitem"));
    // A second render gives the same text, so rendering does not use up registered values.
    EXPECT_EQ(compiled->render(data).value_or(QString()), QStringLiteral("registered data dataitem"));
    EXPECT_EQ(copy.render(data).value_or(QString()), QStringLiteral("copy data dataitem"));
    // Data that is not a map leaves the registered values reachable.
    EXPECT_EQ(compiled->render(QStringLiteral("text")).value_or(QString()), QStringLiteral("registered hidden "));
}

TEST(MustacheHostileTest, DeepNestingIsBounded)
{
    const int depth = MustacheTemplate::maxSectionDepth;
    // Exactly maxSectionDepth nested sections still compile and render.
    QString allowed = QStringLiteral("{{#a}}").repeated(depth) + QStringLiteral("x") + QStringLiteral("{{/a}}").repeated(depth);
    EXPECT_EQ(fill(allowed, mustacheFromJson(R"({"a": true})")), QStringLiteral("x"));

    // Each opening tag follows a newline, so tag k sits on line k + 1 and tag depth + 1, the one
    // that goes a level too deep, is reported on line depth + 2.
    QString tooDeep = QStringLiteral("\n{{#a}}").repeated(depth + 1) + QStringLiteral("{{/a}}").repeated(depth + 1);
    EXPECT_EQ(fill(tooDeep, MustacheValue()),
              QStringLiteral("ERROR: Parse error at line %1: Sections nested too deeply").arg(depth + 2));

    // Far deeper than any stack would take, without a closing tag in sight.
    EXPECT_TRUE(fill(QStringLiteral("{{#a}}").repeated(200000), MustacheValue()).startsWith(QStringLiteral("ERROR: ")));
    // Twenty thousand nested, never-closed calls in one tag must fail as an invalid name.
    EXPECT_TRUE(fill(QStringLiteral("{{a(").repeated(20000) + QStringLiteral("}}"), MustacheValue())
                    .startsWith(QStringLiteral("ERROR: Parse error at line 1: Invalid tag name")));
}

TEST(MustacheHostileTest, RunawayRenderingStops)
{
    // 2^40 iterations of an empty body would never end.
    const QString nested = QStringLiteral("{{#l}}").repeated(40) + QStringLiteral("{{/l}}").repeated(40);
    auto compiled = MustacheTemplate::compile(nested);
    ASSERT_TRUE(compiled);
    compiled->setLimits({1'000'000, 1'000'000, {}});
    MustacheError error;
    EXPECT_FALSE(compiled->render(mustacheFromJson(R"({"l": [1, 2]})"), &error));
    EXPECT_EQ(error.kind, MustacheError::Kind::RenderError);
    EXPECT_EQ(error.message, QStringLiteral("Template takes too long to render"));

    auto wide = MustacheTemplate::compile(QStringLiteral("{{#l}}{{#l}}{{#l}}{{t}}{{/l}}{{/l}}{{/l}}"));
    ASSERT_TRUE(wide);
    wide->setLimits({1'000'000, 100'000, {}});
    MustacheMap data{{QStringLiteral("l"), MustacheValue::List(50, 1)},
                     {QStringLiteral("t"), QString(100, QLatin1Char('x'))}};
    EXPECT_FALSE(wide->render(data, &error));
    EXPECT_EQ(error.message, QStringLiteral("Rendered text too large"));
    EXPECT_EQ(error.line, 1);
}

TEST(MustacheHostileTest, AWiderOutputLimitIsAskedOnlyOncePastTheFirst)
{
    // 50 x 50 x 100 = 250,000 characters.
    auto wide = MustacheTemplate::compile(QStringLiteral("{{#l}}{{#l}}{{t}}{{/l}}{{/l}}"));
    ASSERT_TRUE(wide);
    const MustacheMap data{{QStringLiteral("l"), MustacheValue::List(50, 1)},
                           {QStringLiteral("t"), QString(100, QLatin1Char('x'))}};
    const struct {
        qint64 first;
        qint64 wider;
        bool fills;
        int asked;
    } cases[] = {
        {300'000, 100, true, 0},     // within the first limit: never asked
        {100'000, 250'000, true, 1}, // the wider limit lets the rest through
        {100'000, 249'999, false, 1},
        {100'000, 10, false, 1}, // never narrower than the first
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        SCOPED_TRACE(c.wider);
        int asked = 0;
        MustacheTemplate::Limits limits;
        limits.maxOutputLength = c.first;
        // Counts its calls through a reference to the local counter and returns this case's wider
        // length.
        limits.widerOutputLength = [&asked, wider = c.wider] {
            ++asked;
            return wider;
        };
        wide->setLimits(limits);
        MustacheError error;
        const std::optional<QString> rendered = wide->render(data, &error);
        EXPECT_EQ(rendered.has_value(), c.fills);
        if (rendered)
            EXPECT_EQ(rendered->size(), 250'000);
        else
            EXPECT_EQ(error.message, QStringLiteral("Rendered text too large"));
        // Each case that passes 100,000 characters asks exactly once, whatever the answer; the
        // case within its first limit never asks.
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(MustacheHostileTest, HugeTextsAndOddDelimiters)
{
    const QString huge = QStringLiteral("plain { text } with braces }} and a newline\n").repeated(100000);
    // Braces that never form a whole opening delimiter pass through untouched, across 100,000
    // lines.
    EXPECT_EQ(fill(huge, MustacheValue()), huge);
    const QString many = QStringLiteral("{{a}}").repeated(100000);
    // 100,000 tags in a row each render x.
    EXPECT_EQ(fill(many, mustacheFromJson(R"({"a": "x"})")), QString(100000, QLatin1Char('x')));

    // Delimiters may be letters, long runs, text that looks like tags, or emoji; braces inside
    // [[[[ ]]]] still read as the triple form, a comment may hold the opening delimiter, and three
    // delimiters in one tag are rejected.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"{{=a b=}}aab", "1"},                 // a letter as delimiter: "a" then name "a" then "b"
        {"{{=[[[[ ]]]]=}}[[[[a]]]][[[[{a}]]]]", "11"},
        {"{{=| |=}}|=< >=|<a>", "1"},
        {"{{=%% %%=}}%%%a%%", ""},             // a pragma tag "a" is ignored
        {"}}}}{{!}}{{!{{}}", "}}}}"},
        {"{{=🚀 🌙=}}🚀a🌙", "1"}, // emoji delimiters
        {"{{=}}", "ERROR: Parse error at line 1: Unclosed Mustache tag"},
        {"{{==}}", "ERROR: Parse error at line 1: Invalid set delimiters tag"},
        {"{{=a b c=}}", "ERROR: Parse error at line 1: Invalid set delimiters tag"},
        {"{{#a}}{{/a}}{{/a}}", "ERROR: Parse error at line 1: Unmatched closing tag"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Every case renders with a set to 1.
        EXPECT_EQ(fill(QString::fromUtf8(c.text), mustacheFromJson(R"({"a": 1})")), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace tq
