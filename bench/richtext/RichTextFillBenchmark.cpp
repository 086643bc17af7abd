#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"
#include "render/TemplateBuilder.h"
#include "richtext/BuiltInRichText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QGuiApplication>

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

} // namespace

BENCHMARK(BM_FillGroupedRichText)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RtfWriteAndRead)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
