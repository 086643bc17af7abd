// The grouped Markdown text filled for a changelog of 2,000 releases with 10
// changes each. Our whole fillTemplate (compiling, rendering straight from
// the model and tidying), each time after an edit of the document so that
// nothing made for an earlier state could serve, is set beside the
// rendering alone of two other engines that get the same template and the
// same data tree ready-made: kainjow's Mustache and mustache.js under Node.
// The same again with change texts that all need escaping. A summary of the
// ratios (of CPU time, which a busy machine disturbs less than wall time)
// closes the run.

#include "MachineLoad.h"
#include "model/BuiltInTemplates.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"
#include "model/Version.h"
#include "mustache/MustacheTemplate.h"
#include "render/ChangelogTemplateData.h"
#include "render/TemplateBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <kainjow/mustache.hpp>

#include <cstdio>
#include <map>
#include <optional>

namespace tq {
namespace {

// The model holds these 2,000 dated releases plus one unreleased release appended after them, so
// 2,001 releases and 20,010 changes in all.
constexpr int kReleases = 2000;
constexpr int kChangesPerRelease = 10;
// Passed unchanged to changelogData, fillTemplate and ChangelogTemplateData, so every engine and
// every phase works from data built under the same limit.
constexpr qint64 kLimit = 99999;

// With `escaping`, every change text holds each of & < > " and '.
ChangelogPtr largeChangelog(bool escaping)
{
    // Builds the whole model in memory; categories and tags are created once and shared by
    // reference among all changes that use them.
    auto changelog = Changelog::create();
    Config &config = *changelog->config();
    config.setAppName(QStringLiteral("Tallyquill"));
    const QList<CategoryPtr> categories{Category::create(QStringLiteral("UI")),
                                        Category::create(QStringLiteral("Sync")),
                                        Category::create(QStringLiteral("Localization"))};
    const QList<TagPtr> tags{Tag::create(QStringLiteral("User")), Tag::create(QStringLiteral("Mac")),
                             Tag::create(QStringLiteral("Pro"))};
    config.setCategoryList(categories);
    config.setTagList(tags);

    // Captures categories, tags and escaping by reference, so every release, including the
    // unreleased one, draws from the same three categories and three tags.
    const auto makeChanges = [&](int release) {
        QList<ChangePtr> changes;
        for (int j = 0; j < kChangesPerRelease; ++j) {
            // The raw type cycles through 0..9 and the dereference relies on fromRawValue
            // accepting each of them; for release 1 and change 2 it is (7 + 6) % 10 = 3.
            const auto type = *TypeEnum::fromRawValue((release * 7 + j * 3) % 10);
            const QString text = escaping
                ? QStringLiteral("Change %1 of release %2: <list> & \"rows\" scroll 'smoothly' again").arg(j).arg(release)
                : QStringLiteral("Change %1 of release %2: the list scrolls smoothly again").arg(j).arg(release);
            auto change = Change::create(type, text);
            // Only even-numbered changes get a category, chosen by (release + j) % 3; release 4,
            // change 2 gives index 0, the first category.
            if (j % 2 == 0)
                change->setCategory(categories[(release + j) % categories.size()]);
            // Changes 0, 3, 6 and 9 get a single tag, tags[j % 3].
            if (j % 3 == 0)
                change->setTags({tags[j % tags.size()]});
            // This runs after the single-tag branch, so change 9 first gets tags[0] and then has
            // it replaced by the pair of tags 0 and 2; change 4 gets only the pair.
            if (j % 5 == 4)
                change->setTags({tags[0], tags[2]});
            changes.append(change);
        }
        return changes;
    };

    QList<ReleasePtr> releases;
    for (int i = 0; i < kReleases; ++i) {
        auto release = Release::create();
        // Release 1234 becomes version 12.34.1; the patch number only cycles through 0, 1 and 2.
        release->setVersion(Version::create(i / 100, i % 100, i % 3));
        release->setContent(QStringLiteral("Release %1 brings fixes and improvements.").arg(i));
        // Each release is dated one day after the previous one, always at noon.
        release->setReleaseDate(QDateTime(QDate(2020, 1, 1).addDays(i), QTime(12, 0)));
        release->setChanges(makeChanges(i));
        releases.append(release);
    }
    // The unreleased release receives makeChanges(kReleases), so its type, category and tag
    // pattern continues from the dated ones.
    auto unreleased = Release::create();
    unreleased->setUnreleased(true);
    unreleased->setContent(QStringLiteral("Coming next."));
    unreleased->setChanges(makeChanges(kReleases));
    releases.append(unreleased);
    changelog->setReleases(releases);
    return changelog;
}

// Converts the tree recursively into kainjow data. Null and Filter both become false, so a section
// over them renders nothing. Numbers become strings because kainjow data has no number type; a
// Double of 1.5 renders as "1.500000".
kainjow::mustache::data toKainjow(const MustacheValue &value)
{
    using kainjow::mustache::data;
    switch (value.type()) {
    case MustacheValue::Type::Null:
    case MustacheValue::Type::Filter:
        return data(false);
    case MustacheValue::Type::Bool:
        return data(value.toBool());
    case MustacheValue::Type::Int:
        return data(std::to_string(value.toInt()));
    case MustacheValue::Type::Double:
        return data(std::to_string(value.toDouble()));
    case MustacheValue::Type::String:
        return data(value.string()->toStdString());
    case MustacheValue::Type::List: {
        data list(data::type::list);
        for (const MustacheValue &item : *value.list())
            list.push_back(toKainjow(item));
        return list;
    }
    case MustacheValue::Type::Map: {
        data object(data::type::object);
        for (const auto &[key, item] : value.map()->entries())
            object.set(key.toStdString(), toKainjow(item));
        return object;
    }
    }
    return data(false);
}

// Mirrors toKainjow for mustache.js: Null and Filter become JSON null, and Int becomes a double
// because JSON has one number type.
QJsonValue toJson(const MustacheValue &value)
{
    switch (value.type()) {
    case MustacheValue::Type::Null:
    case MustacheValue::Type::Filter:
        return QJsonValue();
    case MustacheValue::Type::Bool:
        return value.toBool();
    case MustacheValue::Type::Int:
        return double(value.toInt());
    case MustacheValue::Type::Double:
        return value.toDouble();
    case MustacheValue::Type::String:
        return *value.string();
    case MustacheValue::Type::List: {
        QJsonArray array;
        for (const MustacheValue &item : *value.list())
            array.append(toJson(item));
        return array;
    }
    case MustacheValue::Type::Map: {
        QJsonObject object;
        for (const auto &[key, item] : value.map()->entries())
            object.insert(key, toJson(item));
        return object;
    }
    }
    return QJsonValue();
}

// Members initialise in declaration order, and each later member reads an earlier one (data reads
// changelog, templateUtf8 reads templateText, kainjowData reads data), so reordering these fields
// would read unbuilt values.
struct Fixture {
    explicit Fixture(bool escaping) : changelog(largeChangelog(escaping)) {}
    ChangelogPtr changelog;
    QString templateText = builtInMarkdownTemplateGrouped();
    // Built once; renderOnly, kainjow and mustache.js all render this ready-made tree, while
    // fillTemplate builds its own from the model on every call.
    MustacheValue data = TemplateBuilder::changelogData(QStringLiteral("en"), *changelog, kLimit);
    std::string templateUtf8 = templateText.toStdString();
    kainjow::mustache::data kainjowData = toKainjow(data);
};

// The first call constructs both statics whatever its argument, since each declaration runs once
// on that pass; main calls this before registering so construction is never timed.
Fixture &fixture(bool escaping = false)
{
    static Fixture plain(false);
    static Fixture escaped(true);
    return escaping ? escaped : plain;
}

void fillTemplate(benchmark::State &state, bool escaping)
{
    // Index kReleases - 1 is the last dated release, because the unreleased one was appended after
    // it.
    Fixture &f = fixture(escaping);
    // The edit: a change of the newest release alternates between two texts
    // of the same length.
    const ChangePtr edited = f.changelog->releases().at(kReleases - 1)->changes().first();
    // Each change text contains a single capital C, so swapping it for K keeps the length; "Change
    // 0 …" becomes "Khange 0 …".
    const QString texts[2] = {edited->content(),
                              QString(edited->content()).replace(QLatin1Char('C'), QLatin1Char('K'))};
    qsizetype length = 0;
    int round = 0;
    for (auto _ : state) {
        // round is incremented before use, so the first iteration already sets texts[1], which
        // differs from the current content, and the two texts alternate from then on.
        edited->setContent(texts[++round % 2]);
        const QString filled =
            TemplateBuilder::fillTemplate(f.templateText, QStringLiteral("en"), *f.changelog, kLimit, Template::kMarkdown);
        // Only the last iteration's length is kept for the counter; both texts have the same
        // length, so every filling yields the same count.
        length = filled.size();
        benchmark::DoNotOptimize(filled.constData());
    }
    state.counters["chars"] = double(length);
}

void renderOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    // Compiled once outside the loop, so this measures rendering alone from the prebuilt tree.
    auto compiled = MustacheTemplate::compile(f.templateText);
    qsizetype length = 0;
    for (auto _ : state) {
        const auto rendered = compiled->render(f.data);
        length = rendered->size();
        benchmark::DoNotOptimize(rendered->constData());
    }
    state.counters["chars"] = double(length);
}

// The steps of fillTemplate one by one, in milliseconds per filling.
void phases(benchmark::State &state)
{
    Fixture &f = fixture();
    const ChangelogTemplateData::Texts texts{QStringLiteral("en"), f.changelog->config()->appName(), QString(),
                                             QString()};
    // Accumulated in nanoseconds across all iterations.
    double compile = 0, render = 0, tidy = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        auto compiled = MustacheTemplate::compile(f.templateText);
        compile += double(timer.nsecsElapsed());
        timer.start();
        // Renders straight from the model through ChangelogTemplateData rather than from f.data,
        // just as fillTemplate does.
        auto rendered = compiled->render(ChangelogTemplateData(*f.changelog, texts, kLimit, false));
        render += double(timer.nsecsElapsed());
        timer.start();
        // The rendered string is moved into tidyBlankSpace, so it must not be read after this
        // call.
        const QString tidied = TemplateBuilder::tidyBlankSpace(std::move(*rendered));
        tidy += double(timer.nsecsElapsed());
        benchmark::DoNotOptimize(tidied.constData());
    }
    // Converts total nanoseconds to milliseconds per iteration: 50e6 ns over 10 iterations gives
    // 50e6 / 1e7 = 5 ms.
    const double n = double(state.iterations()) * 1e6;
    state.counters["compile_ms"] = compile / n;
    state.counters["render_ms"] = render / n;
    state.counters["tidy_ms"] = tidy / n;
}

void kainjowRender(benchmark::State &state, bool escaping)
{
    Fixture &f = fixture(escaping);
    // Compiled once; an invalid template marks this benchmark as errored, and the reporter then
    // leaves it out of the summary.
    kainjow::mustache::mustache compiled(f.templateUtf8);
    if (!compiled.is_valid()) {
        state.SkipWithError(compiled.error_message().c_str());
        return;
    }
    size_t length = 0;
    for (auto _ : state) {
        const std::string rendered = compiled.render(f.kainjowData);
        length = rendered.size();
        benchmark::DoNotOptimize(rendered.data());
    }
    // Counts UTF-8 bytes, while our benchmarks count UTF-16 characters, so the two counters differ
    // whenever the text is not ASCII.
    state.counters["bytes"] = double(length);
}

// Filled from the JSON the script prints; a missing key reads as 0 or an empty string.
struct NodeResult {
    double meanMs = 0;
    double medianMs = 0;
    QString version;
    double outputLength = 0;
};

// Runs mustache.js once over the same template and data; none when Node or
// the module is missing.
std::optional<NodeResult> runMustacheJs(int iterations, QString *problem)
{
    // The directory and both files are removed when this function returns, after node has
    // finished.
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("template.mustache"));
    const QString dataPath = dir.filePath(QStringLiteral("data.json"));
    QFile templateFile(templatePath);
    QFile dataFile(dataPath);
    if (!templateFile.open(QIODevice::WriteOnly) || !dataFile.open(QIODevice::WriteOnly)) {
        *problem = QStringLiteral("cannot write the input files");
        return std::nullopt;
    }
    // Always uses the plain fixture, so mustache.js never renders the escaping texts.
    templateFile.write(fixture().templateText.toUtf8());
    // If the top-level value is not a map, toObject yields an empty object.
    dataFile.write(QJsonDocument(toJson(fixture().data).toObject()).toJson(QJsonDocument::Compact));
    templateFile.close();
    // Closing flushes both files before node reads them.
    dataFile.close();

    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        *problem = QStringLiteral("node is not installed");
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Adds the system module directories, so the script can resolve a mustache module installed
    // there.
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral("/usr/share/nodejs:/usr/lib/nodejs"));
    process.setProcessEnvironment(environment);
    // The script path comes from the TQ_MUSTACHE_JS_SCRIPT macro; its arguments are the template
    // file, the data file and the iteration count.
    process.start(node, {QStringLiteral(TQ_MUSTACHE_JS_SCRIPT), templatePath, dataPath, QString::number(iterations)});
    // Waits at most 600,000 ms, that is ten minutes; a timeout or a nonzero exit returns nothing
    // and keeps node's stderr as the problem.
    if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
        *problem = QStringLiteral("mustache.js failed: ") + QString::fromUtf8(process.readAllStandardError());
        return std::nullopt;
    }
    // Standard output is parsed as a single JSON object.
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    return NodeResult{result.value(QStringLiteral("meanMs")).toDouble(),
                      result.value(QStringLiteral("medianMs")).toDouble(),
                      result.value(QStringLiteral("version")).toString(),
                      result.value(QStringLiteral("outputLength")).toDouble()};
}

// Keeps the CPU and the real time of every benchmark, in milliseconds.
class CapturingReporter : public benchmark::ConsoleReporter
{
public:
    // Keyed by function name; a later qualifying run of the same name overwrites an earlier entry.
    std::map<std::string, double> millis;
    std::map<std::string, double> realMillis;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With repetitions the median stands for the benchmark.
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                // The adjusted times are per-iteration values in the run's own unit, and
                // multiplier converts them to milliseconds.
                millis[run.run_name.function_name] = run.GetAdjustedCPUTime() * multiplier(run.time_unit);
                realMillis[run.run_name.function_name] = run.GetAdjustedRealTime() * multiplier(run.time_unit);
            }
        }
        // Passes every run on, so the console table is the same as it would be without this
        // capture.
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        // Scales to milliseconds: 2,500,000 ns times 1e-6 gives 2.5 ms.
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kSecond:
            return 1e3;
        }
        return 1;
    }
};

} // namespace
} // namespace tq

int main(int argc, char **argv)
{
    using namespace tq;

    // Private user defaults: the changelog reads the type names from them.
    QStandardPaths::setTestModeEnabled(true);
    // Must outlive every benchmark, because the settings files live in this directory until main
    // returns.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
    // Created only after the settings paths and environment are set, so the application picks them
    // up.
    QCoreApplication app(argc, argv);

    // Takes the benchmark flags out of argc and argv before anything else reads them.
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "Building a changelog of %d releases with %d changes each...\n", kReleases,
                 kChangesPerRelease);
    // Builds both models and trees before any benchmark is registered, so their construction is
    // never timed.
    fixture(false);
    fixture(true);

    // Each extra argument after the function is passed to it on every call; here it is the
    // escaping flag.
    benchmark::RegisterBenchmark("fillTemplate_whole", fillTemplate, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("fillTemplate_whole_escaping", fillTemplate, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ours_renderOnly", renderOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ours_phases", phases)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("kainjow_renderOnly", kainjowRender, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("kainjow_renderOnly_escaping", kainjowRender, true)->Unit(benchmark::kMillisecond);

    QString problem;
    // Runs mustache.js synchronously, for 30 iterations, before any of our benchmarks start.
    const std::optional<NodeResult> node = runMustacheJs(30, &problem);
    if (node) {
        // Registered only so that mustache.js appears in the table: one manual-time iteration
        // reports node's mean.
        benchmark::RegisterBenchmark("mustachejs_renderOnly",
                                     [ms = node->meanMs](benchmark::State &state) {
                                         for (auto _ : state)
                                             state.SetIterationTime(ms / 1000.0);
                                     })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }

    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto &ms = reporter.millis;
    // Returns 0 for a benchmark that is missing or errored, and the checks below use that 0 to
    // skip its line.
    const auto find = [&ms](const char *name) -> double {
        const auto it = ms.find(name);
        return it == ms.end() ? 0 : it->second;
    };
    // CPU time, taken from reporter.millis.
    const double ours = find("fillTemplate_whole");
    std::printf("\nGrouped Markdown, %d releases x %d changes (CPU time per filling):\n", kReleases, kChangesPerRelease);
    bench::printMachineLoad();
    if (ours > 0) {
        std::printf("  ours, whole fillTemplate        %9.2f ms\n", ours);
        if (const double kainjow = find("kainjow_renderOnly"); kainjow > 0)
            std::printf("  kainjow, rendering alone        %9.2f ms   ratio ours/kainjow    %.3f\n", kainjow,
                        ours / kainjow);
        const double oursEscaping = find("fillTemplate_whole_escaping");
        const double kainjowEscaping = find("kainjow_renderOnly_escaping");
        if (oursEscaping > 0 && kainjowEscaping > 0) {
            std::printf("  texts to escape: ours %.2f ms, kainjow %.2f ms   ratio ours/kainjow    %.3f\n",
                        oursEscaping, kainjowEscaping, oursEscaping / kainjowEscaping);
        }
        if (node) {
            // Node reports real time: compared with our real time.
            const auto real = reporter.realMillis.find("fillTemplate_whole");
            std::printf("  mustache.js %s, rendering alone %7.2f ms   ratio ours/mustache.js %.3f in real time "
                        "(node median %.2f ms)\n",
                        qPrintable(node->version), node->meanMs, real->second / node->meanMs, node->medianMs);
        }
    }
    // This line is printed whether or not our own results exist.
    if (!node)
        std::printf("  mustache.js skipped: %s\n", qPrintable(problem));
    return 0;
}
