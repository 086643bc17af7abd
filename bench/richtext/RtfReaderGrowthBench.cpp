// How the RTF reader's time grows with hostile input: each input is read
// at 1x, 2x, 4x and 8x of its size, and each doubling's time ratio is
// printed (2 when reading is linear; the goal is at most 2.5). The inputs
// are what a crafted template controls: nesting, long control words and
// numbers, many fonts, colours and lists, binary data, escapes, Unicode
// skips, fields, pictures, tables, skipped destinations, style changes on
// every character and very long runs.
//
// Usage: tq-rtf-read-growth-bench [--base_kb=N] [--filter=TEXT]
// Each 1x input is about N KB (64 by default); a case whose reading takes
// longer than 20 seconds is not doubled further.

#include "MachineLoad.h"
#include "MedianTiming.h"

#include "platform/ProcessMemory.h"
#include "richtext/RtfReader.h"

#include <QByteArray>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace tq;
using tq::bench::medianMs;

namespace {

// Defines \f0 and a symbol-charset \f1, which the symbol-font list label case selects.
const QByteArray kHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}{\\f1\\fcharset2 Symbol;}}\n";

// Repeats `unit` until the whole is about `size` bytes.
QByteArray repeated(const QByteArray &unit, qsizetype size)
{
    QByteArray out;
    // The loop overshoots by less than one unit, so this reservation avoids any regrowth. An empty
    // unit would never end the loop.
    out.reserve(size + unit.size());
    while (out.size() < size)
        out += unit;
    return out;
}

QByteArray document(const QByteArray &body)
{
    // The final brace closes the group that kHeader opens.
    return kHeader + body + "}";
}

// `name` is printed and matched against --filter. `make` builds the input for a target byte size.
struct Case
{
    const char *name;
    std::function<QByteArray(qsizetype size)> make;
    // The file a package gives for every attachment the text names, read
    // once as the package reader does; none when null.
    std::function<QByteArray(qsizetype size)> attachment = nullptr;
};

std::vector<Case> cases()
{
    std::vector<Case> list;
    auto add = [&list](const char *name, std::function<QByteArray(qsizetype)> make,
                       std::function<QByteArray(qsizetype)> attachment = nullptr) {
        list.push_back({name, std::move(make), std::move(attachment)});
    };

    add("nested groups to the depth limit and beyond", [](qsizetype size) {
        // Half the bytes open groups and half close them; at 64 KB that is 32,768 of each.
        return document(QByteArray(size / 2, '{') + QByteArray(size / 2, '}'));
    });
    add("groups opened and closed at the depth limit", [](qsizetype size) {
        // 511 groups stay open while balanced groups are opened and closed inside them.
        return document(QByteArray(511, '{') + repeated("{\\b x}", size) + QByteArray(511, '}'));
    });
    add("one long control word", [](qsizetype size) { return document("\\" + QByteArray(size, 'a') + " x"); });
    // A parameter of `size` digits, far beyond any integer range.
    add("one long number", [](qsizetype size) { return document("\\fs" + QByteArray(size, '9') + " x"); });
    add("many unknown control words", [](qsizetype size) { return document(repeated("\\zzqq12 ", size)); });
    // Font numbers start at 2 so the header's \f0 and \f1 keep their definitions. The loop stops
    // once the table and the text together reach the size.
    add("many fonts, each used", [](qsizetype size) {
        QByteArray table = "{\\fonttbl";
        QByteArray text;
        for (int i = 0; table.size() + text.size() < size; ++i) {
            table += "{\\f" + QByteArray::number(i + 2) + "\\fcharset0 Font " + QByteArray::number(i) + ";}";
            text += "\\f" + QByteArray::number(i + 2) + " a";
        }
        return document(table + "}" + text);
    });
    add("many colours, each used", [](qsizetype size) {
        QByteArray table = "{\\colortbl;";
        QByteArray text;
        for (int i = 0; table.size() + text.size() < size; ++i) {
            table += "\\red" + QByteArray::number(i % 256) + "\\green1\\blue2;";
            // Colour indexes start at 1 because the table's leading ';' is entry 0. i % 256 keeps
            // red within 0..255.
            text += "\\cf" + QByteArray::number(i + 1) + " a";
        }
        return document(table + "}" + text);
    });
    add("many lists, each with bulleted paragraphs", [](qsizetype size) {
        QByteArray lists = "{\\*\\listtable";
        QByteArray overrides = "{\\listoverridetable";
        QByteArray text;
        // Each id gets a list, an override and one paragraph that refers to it with \ls.
        for (int i = 1; lists.size() + overrides.size() + text.size() < size; ++i) {
            const QByteArray id = QByteArray::number(i);
            lists += "{\\list{\\listlevel{\\leveltext \\'01\\u8226 ?;}}\\listid" + id + "}";
            overrides += "{\\listoverride\\listid" + id + "\\ls" + id + "}";
            text += "\\pard\\ls" + id + "{\\listtext\\f1 \\'b7\\tab}item\\par ";
        }
        return document(lists + "}" + overrides + "}" + text);
    });
    add("a list label holding many characters and paragraphs", [](qsizetype size) {
        return document("{\\listtext " + repeated("\\u8226 a\\par ", size) + "}");
    });
    add("a list label holding many characters, one paragraph", [](qsizetype size) {
        return document("{\\listtext " + repeated("\\u8226 a", size) + "}");
    });
    add("a symbol-font list label holding many characters", [](qsizetype size) {
        return document("{\\listtext\\f1 " + repeated("\\'b7 ", size) + "}");
    });
    add("many \\bin blocks", [](qsizetype size) { return document(repeated("\\bin4 abcd", size)); });
    add("one long \\bin block in a picture", [](qsizetype size) {
        // One \bin whose count equals the size, followed by exactly that many raw bytes.
        return document("{\\pict\\pngblip\\bin" + QByteArray::number(size) + " " + QByteArray(size, 'x') + "}");
    });
    add("hex escapes", [](qsizetype size) { return document(repeated("\\'e9", size)); });
    add("hex escapes and ASCII", [](qsizetype size) { return document(repeated("\\'e9a", size)); });
    add("Unicode escapes with skips", [](qsizetype size) {
        return document("\\uc16" + repeated("\\u1488 ????????????????", size));
    });
    add("Unicode escapes, one paragraph", [](qsizetype size) { return document(repeated("\\u1488?", size)); });
    add("fields with links", [](qsizetype size) {
        return document(repeated("{\\field{\\*\\fldinst HYPERLINK \"http://a.example/\"}{\\fldrslt link}}", size));
    });
    add("a long field instruction full of switches", [](qsizetype size) {
        return document("{\\field{\\*\\fldinst HYPERLINK " + repeated("\\\\a ", size) + "\"x\"}{\\fldrslt link}}");
    });
    add("a field result named over and over", [](qsizetype size) {
        // One instruction of 4096 switches, followed by a result group repeated until the size is
        // reached.
        return document("{\\field{\\*\\fldinst HYPERLINK " + repeated("\\\\a ", 4096) + "\"x\"}"
                        + repeated("{\\fldrslt a}", size) + "}");
    });
    add(
        "a package's picture shown over and over",
        [](qsizetype size) { return document(repeated("{{\\NeXTGraphic a.png \\width20 \\height20}\xac}", size / 2)); },
        [](qsizetype size) { return QByteArray(size / 2, 'p'); });
    add("many small pictures", [](qsizetype size) {
        return document(repeated("{\\pict\\pngblip\\picwgoal20\\pichgoal20 89504e470d0a1a0a}", size));
    });
    add("one long picture", [](qsizetype size) {
        return document("{\\pict\\pngblip " + repeated("89504e47", size) + "}");
    });
    add("drawing objects with pictures", [](qsizetype size) {
        return document(repeated("{\\shp{\\*\\shpinst\\shpleft0\\shpright200{\\sp{\\sn pib}{\\sv {\\pict\\pngblip "
                                 "89504e47}}}}}",
                                 size));
    });
    add("table cells and rows", [](qsizetype size) {
        return document(repeated("\\trowd\\cellx1000\\intbl a\\cell b\\cell\\row ", size));
    });
    add("skipped destinations", [](qsizetype size) { return document(repeated("{\\*\\zzqq a {b} c}", size)); });
    add("skipped destinations nested", [](qsizetype size) {
        // Each unit closes {x} but leaves its own group open, so depth grows with the input; its
        // length is about an eighth of the size.
        return document("{\\*\\zzqq " + repeated("{\\*\\yy {x}", size / 8) + "}");
    });
    add("a style change on every character, one paragraph", [](qsizetype size) {
        return document(repeated("\\b a\\b0 a\\i a\\i0 a", size));
    });
    add("a style change on every character, in groups", [](qsizetype size) {
        return document(repeated("{\\b a}{\\i a}", size));
    });
    add("scripts changing on every character", [](qsizetype size) {
        // Sets complex-script and East Asian fonts and sizes, then alternates ASCII, a Hebrew
        // escape and a Japanese escape.
        return document("\\rtlch\\af0\\afs30 \\dbch\\af0\\afs40 \\ltrch " + repeated("a\\u1488?\\u26085?", size));
    });
    add("tab stops changing with every character", [](qsizetype size) {
        QByteArray tabs;
        // 256 stops at 0, 20, ..., 5100 twips; each group then adds one more.
        for (int i = 0; i < 256; ++i)
            tabs += "\\tx" + QByteArray::number(i * 20);
        return document(tabs + repeated("{\\tx9 a}", size));
    });
    add("one very long run", [](qsizetype size) { return document(QByteArray(size, 'a')); });
    add("one very long run with escapes", [](qsizetype size) { return document(repeated("aaaaaaa\\'e9", size)); });
    add("many short paragraphs", [](qsizetype size) { return document(repeated("a\\par ", size)); });
    add("footnote marks", [](qsizetype size) { return document(repeated("\\chftn ", size)); });
    add("font table entries with Unicode names", [](qsizetype size) {
        QByteArray table = "{\\fonttbl";
        // Font numbers wrap at 64, so later entries redefine the same fonts again and again.
        for (int i = 0; table.size() < size; ++i)
            table += "{\\f" + QByteArray::number(i % 64) + " N\\u1488?\\u1489?me;}";
        return document(table + "} x");
    });
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    // The memory policy of the application (src/app/main.cpp).
    tq::ProcessMemory::keepFreedMemory();
    QCoreApplication app(argc, argv);
    qsizetype baseKb = 64;
    const char *filter = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--base_kb=", 10) == 0)
            baseKb = std::max(1, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--filter=", 9) == 0)
            filter = argv[i] + 9;
    }
    std::printf("RtfReader::read of hostile input at 1x, 2x, 4x, 8x of %lld KB; CPU time, median of 3 runs\n",
                static_cast<long long>(baseKb));
    tq::bench::printMachineLoad();
    double worst = 0;
    const char *worstName = "";
    for (const Case &c : cases()) {
        if (filter && !std::strstr(c.name, filter))
            continue;
        std::vector<double> ms;
        std::vector<double> megabytes;
        for (int factor = 1; factor <= 8; factor *= 2) {
            // A case stops doubling once its last median is over 20 seconds.
            if (!ms.empty() && ms.back() > 20000)
                break;
            // At the default 64 KB base, 8x is 524,288 bytes.
            const qsizetype size = baseKb * 1024 * factor;
            const QByteArray rtf = c.make(size);
            // The attachment is made once per size, outside the timing.
            const QByteArray attachment = c.attachment ? c.attachment(size) : QByteArray();
            RtfReader::AttachmentResolver resolver;
            if (c.attachment)
                resolver = [&attachment](const QString &) { return std::optional<QByteArray>(attachment); };
            // The reported sizes include the attachment bytes.
            megabytes.push_back(double(rtf.size() + attachment.size()) / (1 << 20));
            // One work item timed 3 times; [0] is its median.
            ms.push_back(medianMs({[&] { benchmark::DoNotOptimize(RtfReader::read(rtf, nullptr, resolver)->length()); }},
                                  3)[0]);
        }
        std::printf("%-55s", c.name);
        for (std::size_t i = 0; i < ms.size(); ++i)
            std::printf(" %7.1f", ms[i]);
        std::printf(" ms (%.2f .. %.2f MB); doubling ratios", megabytes.front(), megabytes.back());
        for (std::size_t i = 1; i < ms.size(); ++i) {
            // Times below a millisecond are mostly noise: ratios start at 1 ms.
            const double ratio = std::max(ms[i], 1.0) / std::max(ms[i - 1], 1.0);
            std::printf(" %.2f", ratio);
            if (ratio > worst) {
                worst = ratio;
                worstName = c.name;
            }
        }
        // Fewer than four timings means the case was stopped. The worst value is then set to 1e9,
        // so the last line names the last such case.
        if (ms.size() < 4) {
            std::printf(" (stopped: too slow)");
            worst = 1e9;
            worstName = c.name;
        }
        std::printf("\n");
    }
    std::printf("largest doubling ratio %.2f (%s); goal at most 2.5\n", worst, worstName);
    return 0;
}
