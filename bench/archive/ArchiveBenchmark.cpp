// Decoding and encoding a keyed archive of 20,000 model-like objects,
// against libplist's own parse and write of the same bytes. The codec reads
// the bytes in place and writes from a table of its own, so each ratio is
// the whole codec set against libplist's property-list work alone.
//
// --summary_only skips the Google Benchmark runs. A full run ends with a summary: the two ratios (medians of paired runs)
// and the peak memory of one decode and one encode, each in a child process.

#include "MedianTiming.h"
#include "BenchMain.h"

#include "archive/KeyedArchive.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace tq::archive;
using tq::bench::pairedMedianMs;

namespace {

struct Tag {
    QUuid id = QUuid::createUuid();
    QString title;
};

struct Entry {
    QUuid id = QUuid::createUuid();
    qint64 type = 0;
    bool visible = true;
    bool trash = false;
    QString content;
    QString commit;
    std::vector<std::shared_ptr<Tag>> tags;
};

struct Group {
    QUuid id = QUuid::createUuid();
    QString content;
    QDateTime date;
    bool unreleased = false;
    std::vector<std::shared_ptr<Entry>> entries;
};

struct Document {
    QUuid id = QUuid::createUuid();
    std::vector<std::shared_ptr<Tag>> tags;
    std::vector<std::shared_ptr<Group>> groups;
};

const ClassList kTagList{cls::NSArray, "Bench.Tag"};
const ClassList kEntryList{cls::NSArray, "Bench.Entry"};
const ClassList kGroupList{cls::NSArray, "Bench.Group"};

void registerClasses(ArchiveClassRegistry &registry)
{
    registry.registerClass<Tag>(
        {"Bench.Tag", "NSObject"},
        [](const Tag &tag, KeyedEncoder &e) {
            e.encodeUuid("id", tag.id);
            e.encodeString("title", tag.title);
        },
        [](KeyedDecoder &d) {
            auto tag = std::make_shared<Tag>();
            tag->id = d.decodeUuid("id");
            tag->title = d.decodeString("title");
            return tag;
        });
    registry.registerClass<Entry>(
        {"Bench.Entry", "NSObject"},
        [](const Entry &entry, KeyedEncoder &e) {
            e.encodeUuid("id", entry.id);
            e.encodeInteger("type", entry.type);
            e.encodeBool("visible", entry.visible);
            e.encodeBool("trash", entry.trash);
            e.encodeString("content", entry.content);
            e.encodeString("commit", entry.commit);
            e.encodeArray("tags", entry.tags);
        },
        [](KeyedDecoder &d) {
            auto entry = std::make_shared<Entry>();
            entry->id = d.decodeUuid("id");
            entry->type = d.decodeInteger("type");
            entry->visible = d.decodeBool("visible");
            entry->trash = d.decodeBool("trash");
            entry->content = d.decodeString("content");
            entry->commit = d.decodeString("commit");
            entry->tags = d.decodeArray<Tag>("tags", kTagList);
            return entry;
        });
    registry.registerClass<Group>(
        {"Bench.Group", "NSObject"},
        [](const Group &group, KeyedEncoder &e) {
            e.encodeUuid("id", group.id);
            e.encodeString("content", group.content);
            e.encodeDate("date", group.date);
            e.encodeBool("unreleased", group.unreleased);
            e.encodeArray("entries", group.entries);
        },
        [](KeyedDecoder &d) {
            auto group = std::make_shared<Group>();
            group->id = d.decodeUuid("id");
            group->content = d.decodeString("content");
            group->date = d.decodeDate("date");
            group->unreleased = d.decodeBool("unreleased");
            group->entries = d.decodeArray<Entry>("entries", kEntryList);
            return group;
        });
    registry.registerClass<Document>(
        {"Bench.Document", "NSObject"},
        [](const Document &document, KeyedEncoder &e) {
            e.encodeUuid("id", document.id);
            e.encodeArray("tags", document.tags);
            e.encodeArray("groups", document.groups);
        },
        [](KeyedDecoder &d) {
            auto document = std::make_shared<Document>();
            document->id = d.decodeUuid("id");
            document->tags = d.decodeArray<Tag>("tags", kTagList);
            document->groups = d.decodeArray<Group>("groups", kGroupList);
            return document;
        });
}

// 1,000 groups of 19 entries (20,000 objects) sharing 20 tags.
std::shared_ptr<Document> makeDocument()
{
    auto document = std::make_shared<Document>();
    for (int t = 0; t < 20; ++t) {
        auto tag = std::make_shared<Tag>();
        tag->title = QStringLiteral("Tag %1").arg(t);
        document->tags.push_back(tag);
    }
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0), Qt::UTC);
    for (int g = 0; g < 1000; ++g) {
        auto group = std::make_shared<Group>();
        group->content = QStringLiteral("Release %1 brings the changes below, tested on every platform.").arg(g);
        group->date = start.addSecs(qint64(g) * 86400);
        for (int e = 0; e < 19; ++e) {
            auto entry = std::make_shared<Entry>();
            entry->type = (g + e) % 10;
            entry->visible = e % 7 != 0;
            entry->content = QStringLiteral("Change %1.%2: fixed the way the editor keeps its selection").arg(g).arg(e);
            entry->commit = QStringLiteral("%1").arg(quint64(g) * 7919u + quint64(e) * 104729u, 12, 16, QLatin1Char('0'));
            entry->tags = {document->tags[std::size_t(e % 20)], document->tags[std::size_t((g + e) % 20)]};
            group->entries.push_back(entry);
        }
        document->groups.push_back(group);
    }
    return document;
}

struct Fixture {
    ArchiveClassRegistry registry;
    std::shared_ptr<Document> document;
    QByteArray bytes;

    Fixture()
    {
        registerClasses(registry);
        document = makeDocument();
        bytes = KeyedArchiver(registry).archive(document).value();
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_CodecDecode(benchmark::State &state)
{
    Fixture &f = fixture();
    const KeyedUnarchiver reader(f.registry);
    for (auto _ : state) {
        auto result = reader.unarchive<Document>(f.bytes);
        if (!result.ok() || result.value()->groups.size() != 1000)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * f.bytes.size());
}
BENCHMARK(BM_CodecDecode)->Unit(benchmark::kMillisecond);

void BM_PlistParse(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(f.bytes.constData(), std::uint32_t(f.bytes.size()), &root);
        if (!root)
            state.SkipWithError("parse failed");
        plist_free(root);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * f.bytes.size());
}
BENCHMARK(BM_PlistParse)->Unit(benchmark::kMillisecond);

void BM_CodecEncode(benchmark::State &state)
{
    Fixture &f = fixture();
    const KeyedArchiver writer(f.registry);
    for (auto _ : state) {
        auto result = writer.archive(f.document);
        if (!result.ok())
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CodecEncode)->Unit(benchmark::kMillisecond);

void BM_PlistWrite(benchmark::State &state)
{
    Fixture &f = fixture();
    plist_t root = nullptr;
    plist_from_memory(f.bytes.constData(), std::uint32_t(f.bytes.size()), &root);
    for (auto _ : state) {
        char *bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(root, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        plist_to_bin_free(bytes);
    }
    plist_free(root);
}
BENCHMARK(BM_PlistWrite)->Unit(benchmark::kMillisecond);

// Reads a "Name:   123 kB" line of /proc/self/status.
long statusKiB(const char *name)
{
    FILE *file = std::fopen("/proc/self/status", "r");
    if (!file)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            value = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(file);
    return value;
}

// How far the resident memory of a child process rises above its start
// while it runs `work` once (KiB). The child first gives freed heap back to
// the system and resets its high-water mark, so memory the parent freed
// earlier does not hide what the work needs.
long childPeakKiB(const std::function<void()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        malloc_trim(0);
        if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
        }
        const long start = statusKiB("VmRSS");
        work();
        const long peak = statusKiB("VmHWM") - start;
        (void)!write(fds[1], &peak, sizeof peak);
        _exit(0);
    }
    close(fds[1]);
    long peak = -1;
    (void)!read(fds[0], &peak, sizeof peak);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return peak;
}

void summary()
{
    Fixture &f = fixture();
    const KeyedUnarchiver reader(f.registry);
    const KeyedArchiver writer(f.registry);
    auto decode = [&] { benchmark::DoNotOptimize(reader.unarchive<Document>(f.bytes)); };
    auto parse = [&] {
        plist_t root = nullptr;
        plist_from_memory(f.bytes.constData(), std::uint32_t(f.bytes.size()), &root);
        plist_free(root);
    };
    auto encode = [&] { benchmark::DoNotOptimize(writer.archive(f.document)); };
    plist_t tree = nullptr;
    plist_from_memory(f.bytes.constData(), std::uint32_t(f.bytes.size()), &tree);
    auto write = [&] {
        char *bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(tree, &bytes, &length);
        plist_to_bin_free(bytes);
    };
    const auto [decodeMs, parseMs] = pairedMedianMs(decode, parse, 21);
    const auto [encodeMs, writeMs] = pairedMedianMs(encode, write, 5);
    plist_free(tree);

    const long parsePeak = childPeakKiB([&] {
        plist_t root = nullptr;
        plist_from_memory(f.bytes.constData(), std::uint32_t(f.bytes.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    });
    const long decodePeak = childPeakKiB([&] {
        auto result = reader.unarchive<Document>(f.bytes);
        benchmark::DoNotOptimize(result);
    });
    const long encodePeak = childPeakKiB([&] {
        auto result = writer.archive(f.document);
        benchmark::DoNotOptimize(result);
    });
    std::printf("\nArchive of %lld bytes, 20,000 objects plus tags and root\n", static_cast<long long>(f.bytes.size()));
    std::printf("CPU time, median of paired runs\n");
    std::printf("decode %.2f ms / libplist parse %.2f ms = ratio %.2f\n", decodeMs, parseMs, decodeMs / parseMs);
    std::printf("encode %.2f ms / libplist write %.2f ms = ratio %.2f\n", encodeMs, writeMs, encodeMs / writeMs);
    std::printf("peak memory of one run: decode %.1f MiB (libplist parse alone %.1f MiB), encode %.1f MiB\n",
                double(decodePeak) / 1024.0, double(parsePeak) / 1024.0, double(encodePeak) / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    fixture();
    tq::bench::runBenchmarks(argc, argv, summary);
    return 0;
}
