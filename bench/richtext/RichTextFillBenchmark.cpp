#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"
#include "render/RichTextFilling.h"
#include "render/TemplateBuilder.h"
#include "richtext/BuiltInRichText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include "../model/BigChangelog.h"

#include "BenchMain.h"
#include "MachineLoad.h"
#include "MedianTiming.h"

#include <QGuiApplication>

#include <cstdio>

#include <benchmark/benchmark.h>

using namespace tq;

namespace {

// A changelog of `releases` releases with ten changes each, all types mixed.
ChangelogPtr makeChangelog(int releases)
{
    ChangelogPtr changelog = Changelog::create();
    changelog->config()->setAppName(QStringLiteral("Bench"));
    const TagPtr tag = Tag::create(QStringLiteral("User"));
    const CategoryPtr category = Category::create(QStringLiteral("Core"));
    QList<ReleasePtr> list;
    for (int r = 0; r < releases; ++r) {
        ReleasePtr release = Release::create();
        release->setVersion(Version::create(r / 100, r % 100, r % 3, false, 0, QString()));
        release->setReleaseDate(QDateTime(QDate(2020, 1, 1).addDays(r), QTime(12, 0)));
        release->setContent(QStringLiteral("Release %1 brings several improvements.").arg(r));
        for (int c = 0; c < 10; ++c) {
            ChangePtr change = Change::create(TypeEnum(TypeEnum::Value(c)), QStringLiteral("Change %1 of %2").arg(c).arg(r));
            change->setCategory(category);
            change->setTags({tag});
            release->appendChange(change);
        }
        list.append(release);
    }
    changelog->setReleases(list);
    return changelog;
}

void BM_FillGroupedRichText(benchmark::State &state)
{
    const int releases = int(state.range(0));
    const ChangelogPtr changelog = makeChangelog(releases);
    const AttributedString templ = loadBuiltInRichText(QStringLiteral("rftdTemplate")).value_or(AttributedString());
    for (auto _ : state) {
        const AttributedString filled = TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *changelog, 99999);
        benchmark::DoNotOptimize(filled.length());
    }
    state.SetComplexityN(releases);
}

// The large document of the growth benchmark (2,000 releases, ten changes
// each with tags, a category and translations) filled with the built-in
// rich-text template (0) as its Rich Text target publishes it, or with the
// grouped one (1).
void BM_FillLargeDocumentRichText(benchmark::State &state)
{
    static const ChangelogPtr changelog = bench::bigChangelog();
    const QString name = state.range(0) == 0 ? QStringLiteral("rftdTemplate_2") : QStringLiteral("rftdTemplate");
    const AttributedString templ = loadBuiltInRichText(name).value_or(AttributedString());
    for (auto _ : state) {
        const AttributedString filled = TemplateBuilder::fillTemplateRTFD(
            templ, QStringLiteral("en"), *changelog, changelog->config()->publishMaxNumberReleases());
        benchmark::DoNotOptimize(filled.length());
        state.counters["runs"] = double(filled.runs().size());
    }
}

// The same filling with every change entry filled the plain way: the
// reference of filling entries by shape.
void BM_FillLargeDocumentRichTextPlain(benchmark::State &state)
{
    static const ChangelogPtr changelog = bench::bigChangelog();
    const QString name = state.range(0) == 0 ? QStringLiteral("rftdTemplate_2") : QStringLiteral("rftdTemplate");
    const AttributedString templ = loadBuiltInRichText(name).value_or(AttributedString());
    for (auto _ : state) {
        const AttributedString filled =
            RichTextFilling::fillTemplateRTFD(templ, QStringLiteral("en"), *changelog,
                                              changelog->config()->publishMaxNumberReleases(), RichTextFilling::Path::Plain);
        benchmark::DoNotOptimize(filled.length());
    }
}

// Writing the filled text as RTF and reading it back, as publishing and
// importing do.
void BM_RtfWriteAndRead(benchmark::State &state)
{
    const ChangelogPtr changelog = makeChangelog(int(state.range(0)));
    const AttributedString templ = loadBuiltInRichText(QStringLiteral("rftdTemplate")).value_or(AttributedString());
    const AttributedString filled = TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *changelog, 99999);
    for (auto _ : state) {
        const QByteArray rtf = RtfWriter::write(filled);
        const std::optional<AttributedString> read = RtfReader::read(rtf);
        benchmark::DoNotOptimize(read->length());
        state.counters["bytes"] = double(rtf.size());
    }
}

// A rich-text template of `tags` "{{appName}}" tags, each in a style of its
// own, or (`tags` false) the same text with the tags' braces taken out, so
// that nothing is filled.
AttributedString appNameTemplate(int count, bool tags)
{
    AttributedString templ;
    for (int i = 0; i < count; ++i) {
        TextAttributes style;
        style.bold = i % 2 == 0;
        templ.append(tags ? QStringLiteral("{{appName}}") : QStringLiteral("((appName))"), style);
        templ.append(QStringLiteral(" "));
    }
    return templ;
}

void BM_FillManyAppNameTags(benchmark::State &state)
{
    const ChangelogPtr changelog = makeChangelog(0);
    const AttributedString templ = appNameTemplate(int(state.range(0)), true);
    for (auto _ : state) {
        const AttributedString filled = TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *changelog, 25);
        benchmark::DoNotOptimize(filled.length());
    }
    state.SetComplexityN(state.range(0));
}

// Filling N tags against the least any filling must do: one pass that
// copies the template run by run into a new text with the values in place.
// A filling linear in its template keeps the ratio alike for N and 4N.
void summary()
{
    const ChangelogPtr changelog = makeChangelog(0);
    std::printf("Rich-text filling of a template of N \"{{appName}}\" tags in alternating styles\n");
    for (const int n : {12'500, 50'000}) {
        const AttributedString templ = appNameTemplate(n, true);
        const std::vector<double> ms = bench::medianMs(
            {[&] {
                 benchmark::DoNotOptimize(
                     TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *changelog, 25).length());
             },
             [&] {
                 AttributedString copy;
                 qsizetype position = 0;
                 for (const AttributeRun &run : templ.runs()) {
                     const QString piece = templ.text().mid(position, run.length);
                     copy.append(piece == QStringLiteral("{{appName}}") ? QStringLiteral("Bench") : piece, run.attributes);
                     position += run.length;
                 }
                 benchmark::DoNotOptimize(copy.length());
             }},
            5);
        std::printf("N = %d: %.1f ms against %.1f ms for one copying pass = ratio %.2f\n", n, ms[0], ms[1],
                    ms[0] / ms[1]);
    }
    bench::printMachineLoad();
}

} // namespace

BENCHMARK(BM_FillManyAppNameTags)->Arg(12'500)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FillGroupedRichText)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FillLargeDocumentRichText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillLargeDocumentRichTextPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfWriteAndRead)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv, summary);
    return 0;
}
