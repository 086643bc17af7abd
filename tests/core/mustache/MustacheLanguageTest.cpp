// The behaviour every Mustache engine shares: interpolation, sections,
// inverted sections, comments, set delimiters and standalone lines. Each
// case is data (as JSON), a template and the expected text.

#include "MustacheJson.h"

#include "mustache/MustacheTemplate.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

struct LanguageCase {
    const char *name;
    const char *data;
    const char *text;
    const char *expected;
};

void PrintTo(const LanguageCase &c, std::ostream *os)
{
    *os << c.name;
}

class MustacheLanguage : public testing::TestWithParam<LanguageCase>
{
};

TEST_P(MustacheLanguage, Renders)
{
    const LanguageCase &c = GetParam();
    MustacheError error;
    const auto compiled = MustacheTemplate::compile(QString::fromUtf8(c.text), &error);
    ASSERT_TRUE(compiled) << error.description().toStdString();
    const auto rendered = compiled->render(test::mustacheFromJson(c.data), &error);
    ASSERT_TRUE(rendered) << error.description().toStdString();
    EXPECT_EQ(rendered->toStdString(), std::string(c.expected));
}

std::string caseName(const testing::TestParamInfo<LanguageCase> &info)
{
    return info.param.name;
}

const LanguageCase interpolation[] = {
    {"NoTags", "{}", "Hello from {Mustache}!\n", "Hello from {Mustache}!\n"},
    {"Basic", R"({"subject": "world"})", "Hello, {{subject}}!\n", "Hello, world!\n"},
    {"EscapesFiveCharacters", R"({"forbidden": "& \" < > '"})", "These: {{forbidden}}\n",
     "These: &amp; &quot; &lt; &gt; &apos;\n"},
    {"TripleMustacheDoesNotEscape", R"({"forbidden": "& \" < > '"})", "These: {{{forbidden}}}\n",
     "These: & \" < > '\n"},
    {"AmpersandDoesNotEscape", R"({"forbidden": "& \" < > '"})", "These: {{&forbidden}}\n", "These: & \" < > '\n"},
    {"Integer", R"({"mph": 85})", "\"{{mph}} miles an hour!\"", "\"85 miles an hour!\""},
    {"Decimal", R"({"power": 1.21})", "\"{{power}} jiggawatts!\"", "\"1.21 jiggawatts!\""},
    {"NullIsEmpty", R"({"cannot": null})", "I ({{cannot}}) be seen!", "I () be seen!"},
    {"MissingIsEmpty", "{}", "I ({{cannot}}) be seen!", "I () be seen!"},
    {"DottedName", R"({"person": {"name": "Joe"}})", "{{person.name}} == {{#person}}{{name}}{{/person}}",
     "Joe == Joe"},
    {"DottedNameTriple", R"({"person": {"name": "Jo&e"}})", "{{{person.name}}} {{&person.name}}", "Jo&e Jo&e"},
    {"DottedArbitraryDepth", R"({"a": {"b": {"c": {"d": {"e": {"name": "Phil"}}}}}})", "{{a.b.c.d.e.name}}",
     "Phil"},
    {"DottedBrokenChain", R"({"a": {}})", "[{{a.b.c}}]", "[]"},
    {"DottedBrokenChainDoesNotResolveOutside", R"({"a": {"b": {}}, "c": {"name": "Jim"}})", "[{{a.b.c.name}}]",
     "[]"},
    {"DottedInitialResolution",
     R"({"a": {"b": {"c": {"d": {"e": {"name": "Phil"}}}}}, "b": {"c": {"d": {"e": {"name": "Wrong"}}}}})",
     "{{#a}}{{b.c.d.e.name}}{{/a}}", "Phil"},
    {"DottedContextPrecedence", R"({"a": {"b": {}}, "b": {"c": "ERROR"}})", "[{{#a}}{{b.c}}{{/a}}]", "[]"},
    {"ImplicitIterator", R"("world")", "Hello, {{.}}!", "Hello, world!"},
    {"ImplicitIteratorEscapes", R"("& \" < >")", "{{.}} {{{.}}} {{&.}}", "&amp; &quot; &lt; &gt; & \" < > & \" < >"},
    {"ImplicitIteratorInteger", "85", "{{.}} miles", "85 miles"},
    {"SurroundingWhitespace", R"({"string": "---"})", "| {{string}} |", "| --- |"},
    {"VariableIsNeverStandalone", R"({"string": "---"})", "  {{string}}\n", "  ---\n"},
    {"TripleIsNeverStandalone", R"({"string": "---"})", "  {{{string}}}\n", "  ---\n"},
    {"Padding", R"({"string": "---"})", "|{{ string }}|{{{ string }}}|{{& string }}|", "|---|---|---|"},
    {"HyphenAndUnderscoreNames", R"({"feature-group": "F", "version_major": 2})",
     "{{feature-group}} {{version_major}}", "F 2"},
    {"BooleanText", R"({"yes": true, "no": false})", "{{yes}} {{no}}", "true false"},
    {"ListsAndMapsRenderNothing", R"({"list": [1, 2], "map": {"a": 1}})", "[{{list}}][{{map}}]", "[][]"},
    {"NonAsciiText", R"({"name": "Grüße 🚀"})", "👋 {{name}}", "👋 Grüße 🚀"},
};
INSTANTIATE_TEST_SUITE_P(Interpolation, MustacheLanguage, testing::ValuesIn(interpolation), caseName);

const LanguageCase sections[] = {
    {"Truthy", R"({"boolean": true})", "\"{{#boolean}}This should be rendered.{{/boolean}}\"",
     "\"This should be rendered.\""},
    {"Falsey", R"({"boolean": false})", "\"{{#boolean}}This should not be rendered.{{/boolean}}\"", "\"\""},
    {"NullIsFalsey", R"({"null": null})", "\"{{#null}}This should not be rendered.{{/null}}\"", "\"\""},
    {"ZeroAndEmptyTextAreFalsey", R"({"zero": 0, "empty": ""})", "[{{#zero}}x{{/zero}}{{#empty}}y{{/empty}}]",
     "[]"},
    {"TextPushesItself", R"({"foo": "bar"})", "{{#foo}}{{.}} is {{foo}}{{/foo}}", "bar is bar"},
    {"Context", R"({"context": {"name": "Joe"}})", "\"{{#context}}Hi {{name}}.{{/context}}\"", "\"Hi Joe.\""},
    {"EmptyMapRendersOnce", R"({"empty": {}, "name": "top"})", "[{{#empty}}in {{name}}{{/empty}}]", "[in top]"},
    {"ParentContexts", R"({"a": "foo", "b": "wrong", "sec": {"b": "bar"}, "c": {"d": "baz"}})",
     "\"{{#sec}}{{a}}, {{b}}, {{c.d}}{{/sec}}\"", "\"foo, bar, baz\""},
    {"ListContexts",
     R"({"tops": [{"tname": {"upper": "A", "lower": "a"},
         "middles": [{"mname": "1", "bottoms": [{"bname": "x"}, {"bname": "y"}]}]}]})",
     "{{#tops}}{{#middles}}{{tname.lower}}{{mname}}.{{#bottoms}}{{tname.upper}}{{mname}}{{bname}}.{{/bottoms}}"
     "{{/middles}}{{/tops}}",
     "a1.A1x.A1y."},
    {"DeeplyNestedContexts",
     R"({"a": {"one": 1}, "b": {"two": 2}, "c": {"three": 3, "d": {"four": 4, "five": 5}}})",
     "{{#a}}{{one}}{{#b}}{{one}}{{two}}{{#c}}{{one}}{{two}}{{three}}{{#d}}{{one}}{{two}}{{three}}{{four}}{{five}}"
     "{{/d}}{{/c}}{{/b}}{{/a}}",
     "11212312345"},
    {"List", R"({"list": [{"item": 1}, {"item": 2}, {"item": 3}]})", "\"{{#list}}{{item}}{{/list}}\"",
     "\"123\""},
    {"EmptyList", R"({"list": []})", "\"{{#list}}Yay lists!{{/list}}\"", "\"\""},
    {"Doubled", R"({"bool": true, "two": "second"})",
     "{{#bool}}\n* first\n{{/bool}}\n* {{two}}\n{{#bool}}\n* third\n{{/bool}}\n", "* first\n* second\n* third\n"},
    {"NestedTruthy", R"({"bool": true})", "| A {{#bool}}B {{#bool}}C{{/bool}} D{{/bool}} E |", "| A B C D E |"},
    {"NestedFalsey", R"({"bool": false})", "| A {{#bool}}B {{#bool}}C{{/bool}} D{{/bool}} E |", "| A  E |"},
    {"ContextMiss", "{}", "[{{#missing}}Found key 'missing'!{{/missing}}]", "[]"},
    {"ImplicitIteratorText", R"({"list": ["a", "b", "c", "d", "e"]})", "\"{{#list}}({{.}}){{/list}}\"",
     "\"(a)(b)(c)(d)(e)\""},
    {"ImplicitIteratorInteger", R"({"list": [1, 2, 3, 4, 5]})", "\"{{#list}}({{.}}){{/list}}\"",
     "\"(1)(2)(3)(4)(5)\""},
    {"ImplicitIteratorDecimal", R"({"list": [1.1, 2.2, 3.3]})", "\"{{#list}}({{.}}){{/list}}\"",
     "\"(1.1)(2.2)(3.3)\""},
    {"ImplicitIteratorArray", R"({"list": [[1, 2, 3], ["a", "b", "c"]]})", "\"{{#list}}({{#.}}{{.}}{{/.}}){{/list}}\"",
     "\"(123)(abc)\""},
    {"ImplicitIteratorEscaping", R"({"list": ["&", "\"", "<", ">"]})", "{{#list}}({{.}}){{/list}}",
     "(&amp;)(&quot;)(&lt;)(&gt;)"},
    {"ImplicitIteratorTriple", R"({"list": ["&", "\"", "<", ">"]})", "{{#list}}({{{.}}}){{/list}}",
     "(&)(\")(<)(>)"},
    {"DottedTruthy", R"({"a": {"b": {"c": true}}})", "\"{{#a.b.c}}Here{{/a.b.c}}\" == \"Here\"",
     "\"Here\" == \"Here\""},
    {"DottedFalsey", R"({"a": {"b": {"c": false}}})", "\"{{#a.b.c}}Here{{/a.b.c}}\" == \"\"", "\"\" == \"\""},
    {"DottedBrokenChain", R"({"a": {}})", "\"{{#a.b.c}}Here{{/a.b.c}}\" == \"\"", "\"\" == \"\""},
    {"SurroundingWhitespace", R"({"boolean": true})", " | {{#boolean}}\t|\t{{/boolean}} | \n", " | \t|\t | \n"},
    {"InternalWhitespace", R"({"boolean": true})", " | {{#boolean}} {{! Important Whitespace }}\n {{/boolean}} | \n",
     " |  \n  | \n"},
    {"IndentedInline", R"({"boolean": true})", " {{#boolean}}YES{{/boolean}}\n {{#boolean}}GOOD{{/boolean}}\n",
     " YES\n GOOD\n"},
    {"StandaloneLines", R"({"boolean": true})", "| This Is\n{{#boolean}}\n|\n{{/boolean}}\n| A Line\n",
     "| This Is\n|\n| A Line\n"},
    {"IndentedStandaloneLines", R"({"boolean": true})", "| This Is\n  {{#boolean}}\n|\n  {{/boolean}}\n| A Line\n",
     "| This Is\n|\n| A Line\n"},
    {"StandaloneCrLf", R"({"boolean": true})", "|\r\n{{#boolean}}\r\n{{/boolean}}\r\n|", "|\r\n|"},
    {"StandaloneWithoutPreviousLine", R"({"boolean": true})", "  {{#boolean}}\n#{{/boolean}}\n/", "#\n/"},
    {"StandaloneWithoutNewline", R"({"boolean": true})", "#{{#boolean}}\n/\n  {{/boolean}}", "#\n/\n"},
    {"Padding", R"({"boolean": true})", "|{{# boolean }}={{/ boolean }}|", "|=|"},
};
INSTANTIATE_TEST_SUITE_P(Sections, MustacheLanguage, testing::ValuesIn(sections), caseName);

const LanguageCase inverted[] = {
    {"Falsey", R"({"boolean": false})", "\"{{^boolean}}This should be rendered.{{/boolean}}\"",
     "\"This should be rendered.\""},
    {"Truthy", R"({"boolean": true})", "\"{{^boolean}}This should not be rendered.{{/boolean}}\"", "\"\""},
    {"NullIsFalsey", R"({"null": null})", "\"{{^null}}This should be rendered.{{/null}}\"",
     "\"This should be rendered.\""},
    {"Context", R"({"context": {"name": "Joe"}})", "\"{{^context}}Hi {{name}}.{{/context}}\"", "\"\""},
    {"EmptyMapIsTruthy", R"({"empty": {}})", "[{{^empty}}x{{/empty}}]", "[]"},
    {"List", R"({"list": [{"n": 1}, {"n": 2}, {"n": 3}]})", "\"{{^list}}{{n}}{{/list}}\"", "\"\""},
    {"EmptyList", R"({"list": []})", "\"{{^list}}Yay lists!{{/list}}\"", "\"Yay lists!\""},
    {"Doubled", R"({"bool": false, "two": "second"})",
     "{{^bool}}\n* first\n{{/bool}}\n* {{two}}\n{{^bool}}\n* third\n{{/bool}}\n", "* first\n* second\n* third\n"},
    {"NestedFalsey", R"({"bool": false})", "| A {{^bool}}B {{^bool}}C{{/bool}} D{{/bool}} E |", "| A B C D E |"},
    {"NestedTruthy", R"({"bool": true})", "| A {{^bool}}B {{^bool}}C{{/bool}} D{{/bool}} E |", "| A  E |"},
    {"ContextMiss", "{}", "[{{^missing}}Found key 'missing'!{{/missing}}]", "[Found key 'missing'!]"},
    {"DottedTruthy", R"({"a": {"b": {"c": true}}})", "\"{{^a.b.c}}Not Here{{/a.b.c}}\" == \"\"", "\"\" == \"\""},
    {"DottedFalsey", R"({"a": {"b": {"c": false}}})", "\"{{^a.b.c}}Not Here{{/a.b.c}}\" == \"Not Here\"",
     "\"Not Here\" == \"Not Here\""},
    {"DottedBrokenChain", R"({"a": {}})", "\"{{^a.b.c}}Not Here{{/a.b.c}}\" == \"Not Here\"",
     "\"Not Here\" == \"Not Here\""},
    {"SurroundingWhitespace", R"({"boolean": false})", " | {{^boolean}}\t|\t{{/boolean}} | \n", " | \t|\t | \n"},
    {"StandaloneLines", R"({"boolean": false})", "| This Is\n{{^boolean}}\n|\n{{/boolean}}\n| A Line\n",
     "| This Is\n|\n| A Line\n"},
    {"StandaloneIndentedLines", R"({"boolean": false})",
     "| This Is\n  {{^boolean}}\n|\n  {{/boolean}}\n| A Line\n", "| This Is\n|\n| A Line\n"},
    {"StandaloneCrLf", R"({"boolean": false})", "|\r\n{{^boolean}}\r\n{{/boolean}}\r\n|", "|\r\n|"},
    {"StandaloneWithoutPreviousLine", R"({"boolean": false})", "  {{^boolean}}\n^{{/boolean}}\n/", "^\n/"},
    {"StandaloneWithoutNewline", R"({"boolean": false})", "^{{^boolean}}\n/\n  {{/boolean}}", "^\n/\n"},
    {"Padding", R"({"boolean": false})", "|{{^ boolean }}={{/ boolean }}|", "|=|"},
};
INSTANTIATE_TEST_SUITE_P(InvertedSections, MustacheLanguage, testing::ValuesIn(inverted), caseName);

const LanguageCase comments[] = {
    {"Inline", "{}", "12345{{! Comment Block! }}67890", "1234567890"},
    {"Multiline", "{}", "12345{{!\n  This is a\n  multi-line comment...\n}}67890\n", "1234567890\n"},
    {"Standalone", "{}", "Begin.\n{{! Comment Block! }}\nEnd.\n", "Begin.\nEnd.\n"},
    {"IndentedStandalone", "{}", "Begin.\n  {{! Indented Comment Block! }}\nEnd.\n", "Begin.\nEnd.\n"},
    {"StandaloneCrLf", "{}", "|\r\n{{! Standalone Comment }}\r\n|", "|\r\n|"},
    {"StandaloneWithoutPreviousLine", "{}", "  {{! I'm Still Standalone }}\n!", "!"},
    {"StandaloneWithoutNewline", "{}", "!\n  {{! I'm Still Standalone }}", "!\n"},
    {"MultilineStandalone", "{}", "Begin.\n{{!\nSomething's going on here...\n}}\nEnd.\n", "Begin.\nEnd.\n"},
    {"IndentedMultilineStandalone", "{}", "Begin.\n  {{!\n    Something's going on here...\n  }}\nEnd.\n",
     "Begin.\nEnd.\n"},
    {"IndentedInline", "{}", "  12 {{! 34 }}\n", "  12 \n"},
    {"SurroundingWhitespace", "{}", "12345 {{! Comment Block! }} 67890", "12345  67890"},
    {"NameCollision", R"({"! comment": 1, "! comment ": 2, "!comment": 3, "comment": 4})",
     "comments never render: {{! comment }}", "comments never render: "},
};
INSTANTIATE_TEST_SUITE_P(Comments, MustacheLanguage, testing::ValuesIn(comments), caseName);

const LanguageCase delimiters[] = {
    {"PairBehavior", R"({"text": "Hey!"})", "{{=<% %>=}}(<%text%>)", "(Hey!)"},
    {"SpecialCharacters", R"({"text": "It worked!"})", "({{=[ ]=}}[text])", "(It worked!)"},
    {"Sections", R"({"section": true, "data": "I got interpolated."})",
     "[\n{{#section}}\n  {{data}}\n  |data|\n{{/section}}\n\n{{= | | =}}\n|#section|\n  {{data}}\n  |data|\n"
     "|/section|\n]\n",
     "[\n  I got interpolated.\n  |data|\n\n  {{data}}\n  I got interpolated.\n]\n"},
    {"InvertedSections", R"({"section": false, "data": "I got interpolated."})",
     "[\n{{^section}}\n  {{data}}\n  |data|\n{{/section}}\n\n{{= | | =}}\n|^section|\n  {{data}}\n  |data|\n"
     "|/section|\n]\n",
     "[\n  I got interpolated.\n  |data|\n\n  {{data}}\n  I got interpolated.\n]\n"},
    {"TripleWithOtherDelimiters", R"({"text": "<b>"})", "{{=<% %>=}}<%{text}%> <%&text%> <%text%>",
     "<b> <b> &lt;b&gt;"},
    {"SurroundingWhitespace", "{}", "| {{=@ @=}} |", "|  |"},
    {"OutlyingWhitespace", "{}", " | {{=@ @=}}\n", " | \n"},
    {"Standalone", "{}", "Begin.\n{{=@ @=}}\nEnd.\n", "Begin.\nEnd.\n"},
    {"IndentedStandalone", "{}", "Begin.\n  {{=@ @=}}\nEnd.\n", "Begin.\nEnd.\n"},
    {"StandaloneCrLf", "{}", "|\r\n{{= @ @ =}}\r\n|", "|\r\n|"},
    {"StandaloneWithoutPreviousLine", "{}", "  {{=@ @=}}\n=", "="},
    {"StandaloneWithoutNewline", "{}", "=\n  {{=@ @=}}", "=\n"},
    {"PairWithPadding", "{}", "|{{= @   @ =}}|", "||"},
    {"SameOpenAndClose", R"({"a": "x"})", "{{=| |=}}<|a|>", "<x>"},
    {"SingleCharacters", R"({"a": "x", "b": true})", "{{=( )=}}(a)(#b)[(a)](/b)", "x[x]"},
};
INSTANTIATE_TEST_SUITE_P(Delimiters, MustacheLanguage, testing::ValuesIn(delimiters), caseName);

} // namespace
} // namespace tq
