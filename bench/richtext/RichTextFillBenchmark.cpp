#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"
#include "platform/ProcessMemory.h"
#include "render/RichTextFilling.h"
#include "render/TemplateBuilder.h"
#include "richtext/BuiltInRichText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include "../model/BigChangelog.h"

#include "BenchMain.h"
#include "MachineLoad.h"
#include "MedianTiming.h"
#include "ThreadClock.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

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

// Templates a document can bring to make its filling slow: `count` pieces,
// each in a style of its own, around a fixed frame. Filled with `pieces`
// pieces and more (fewer for pieces that are each a whole section, and
// so long), with two short releases or (`full`) with thirty releases of ten
// changes each, as a document's preview fills them.
struct HostileTemplate
{
    const char *name;
    std::function<AttributedString(int count)> make;
    int pieces = 4'000;
    bool full = false;
};

AttributedString repeated(const QString &before, const QString &piece, int count, const QString &after)
{
    AttributedString templ(before);
    for (int i = 0; i < count; ++i) {
        TextAttributes style;
        style.bold = i % 2 == 0;
        templ.append(piece, style);
        templ.append(QStringLiteral(" "));
    }
    templ.append(AttributedString(after));
    return templ;
}

// `count` pieces one right after the other in one style, around a frame.
AttributedString together(const QString &before, const QString &piece, int count, const QString &after)
{
    return AttributedString(before + piece.repeated(count) + after);
}

const QString kChanges = QStringLiteral("{{#changes}}{{content}}{{/changes}}");
const QString kReleases = QStringLiteral("{{#releases}}{{content}}{{/releases}}");

const std::vector<HostileTemplate> &hostileTemplates()
{
    static const QString release = QStringLiteral("{{#releases}}{{version_major}}.{{version_minor}}\n");
    static const QString releaseEnd = QStringLiteral("{{/releases}}");
    static const QString grouped = release + QStringLiteral("{{#changesgrouped}}{{#feature-group}}Features\n");
    static const QString groupedEnd =
        QStringLiteral("{{#feature}}{{content}}\n{{/feature}}{{/feature-group}}\n{{/changesgrouped}}") + releaseEnd;
    static const std::vector<HostileTemplate> templates = {
        {"stray {{#releases}}", [](int n) { return repeated({}, QStringLiteral("{{#releases}}"), n, {}); }},
        {"stray {{/changes}}", [](int n) { return repeated({}, QStringLiteral("{{/changes}}"), n, {}); }},
        {"stray {{#changesgrouped}}",
         [](int n) { return repeated({}, QStringLiteral("{{#changesgrouped}}"), n, {}); }},
        {"stray {{#releases}} in a release",
         [](int n) { return repeated(release, QStringLiteral("{{#releases}}"), n, releaseEnd); }},
        {"stray {{/changes}} in a release",
         [](int n) { return repeated(release, QStringLiteral("{{/changes}}"), n, releaseEnd); }},
        {"stray {{#changesgrouped}} in a release",
         [](int n) { return repeated(release, QStringLiteral("{{#changesgrouped}}"), n, releaseEnd); }},
        {"stray {{/feature-group}} in a group",
         [](int n) { return repeated(grouped, QStringLiteral("{{/feature-group}}"), n, groupedEnd); }},
        {"lone group markers in a release",
         [](int n) {
             AttributedString templ = repeated(release, QStringLiteral("{{#feature-group}}"), n, {});
             templ.append(repeated({}, QStringLiteral("{{/feature-group}}"), n, releaseEnd));
             return templ;
         }},
        {"lone patch markers in a release",
         [](int n) {
             AttributedString templ = repeated(release, QStringLiteral("{{#version_showPatch}}"), n, {});
             templ.append(repeated({}, QStringLiteral("{{/version_showPatch}}"), n, releaseEnd));
             return templ;
         }},
        {"{{type}} in a group section",
         [](int n) { return repeated(grouped, QStringLiteral("{{type}}"), n, groupedEnd); }},
        {"sections left over in a release",
         [](int n) { return repeated(release, QStringLiteral("{{#version_showPatch}}.{{/version_showPatch}}"), n,
                                     releaseEnd); }},
        {"{{version_major}} in a release",
         [](int n) { return repeated(release, QStringLiteral("{{version_major}}"), n, releaseEnd); }},
        {"{{content}} in an entry",
         [](int n) {
             return repeated(release + QStringLiteral("{{#changes}}"), QStringLiteral("{{content}}"), n,
                             QStringLiteral("{{/changes}}") + releaseEnd);
         }},
        {"tags sections in an entry",
         [](int n) {
             return repeated(release + QStringLiteral("{{#changes}}"), QStringLiteral("{{#tags}}{{tag}}{{/tags}}"),
                             n, QStringLiteral("{{/changes}}") + releaseEnd);
         }},
        {"changes sections in a release", [](int n) { return together(release, kChanges, n, releaseEnd); }, 1'250,
         true},
        {"releases sections", [](int n) { return together({}, kReleases, n, {}); }, 1'250, true},
    };
    return templates;
}

double wallMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Fills each hostile template with 1, 2, 4 and 8 times its pieces: a filling
// linear in its template doubles its wall time with each doubling (the
// goal: a ratio of at most 2.5). Each figure is the fastest of five runs,
// the least disturbed by the machine's other work; the ratios of the
// filling's CPU time are given beside them. "--growth" runs this alone;
// TQ_GROWTH_ONLY=text limits it to the templates whose name holds the text.
void growth()
{
    // Two releases, one with a patch number, of one feature each: what the
    // templates repeat is filled once per release and once per entry. The
    // values are short, so that every size is filled the same way (a long
    // value times a long template makes the filling refuse what it recorded
    // of a shape, for the output budget's sake, and fill each release and
    // entry step by step). The full changelog is filled as a preview fills
    // it, with the limit 30.
    const ChangelogPtr changelog = makeChangelog(2);
    const ChangelogPtr full = makeChangelog(30);
    changelog->config()->setChangelogTitle(QStringLiteral("T"));
    changelog->config()->setChangelogSubtitle(QStringLiteral("S"));
    for (const ReleasePtr &release : changelog->releases()) {
        release->setContent(QStringLiteral("R"));
        release->setChanges({release->changes().first()});
        release->changes().first()->setType(TypeEnum(TypeEnum::Feature));
        release->changes().first()->setContent(QStringLiteral("C"));
    }
    // Freed memory is kept for the next filling, as the application keeps it.
    ProcessMemory::keepFreedMemory();
    std::printf("Growth of filling hostile templates of N, 2N, 4N, 8N pieces, fastest of 5\n");
    const QString filter = qEnvironmentVariable("TQ_GROWTH_ONLY");
    for (const HostileTemplate &hostile : hostileTemplates()) {
        if (!QString::fromUtf8(hostile.name).contains(filter))
            continue;
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const int times : {1, 2, 4, 8}) {
            const AttributedString templ = hostile.make(hostile.pieces * times);
            std::vector<double> wallRuns;
            std::vector<double> cpuRuns;
            for (int i = 0; i < 5; ++i) {
                const double cpuStart = bench::threadMs();
                wallRuns.push_back(wallMs([&] {
                    benchmark::DoNotOptimize(
                        TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), hostile.full ? *full : *changelog,
                                                          hostile.full ? 30 : 25)
                            .length());
                }));
                cpuRuns.push_back(bench::threadMs() - cpuStart);
                mallopt(M_MXFAST, int(64 * sizeof(size_t) / 4));  // see MedianTiming.h
            }
            wall.push_back(*std::min_element(wallRuns.cbegin(), wallRuns.cend()));
            cpu.push_back(*std::min_element(cpuRuns.cbegin(), cpuRuns.cend()));
        }
        std::printf("%-40s N %5d wall %7.1f %7.1f %7.1f %8.1f ms, ratios %5.2f %5.2f %5.2f | cpu ratios %5.2f %5.2f "
                    "%5.2f\n",
                    hostile.name, hostile.pieces, wall[0], wall[1], wall[2], wall[3], wall[1] / wall[0], wall[2] / wall[1],
                    wall[3] / wall[2], cpu[1] / cpu[0], cpu[2] / cpu[1], cpu[3] / cpu[2]);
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
    if (argc == 2 && std::strcmp(argv[1], "--growth") == 0) {
        growth();
        return 0;
    }
    bench::runBenchmarks(argc, argv, summary);
    return 0;
}
