// Laying out one paragraph of many style runs without a break opportunity,
// as a hostile RTF file gives it, against the same text in one style: the
// ratio stays alike from N to 4N runs when the layout is linear in the text.

#include "richtext/RtfReader.h"
#include "richtext/TextDocumentBridge.h"

#include "MachineLoad.h"
#include "MedianTiming.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <QTextDocument>

#include <cstdio>

using namespace tq;

namespace {

// One paragraph of `runs` style runs, bold and plain by turns, with no blank.
QByteArray rtf(int runs)
{
    QByteArray out = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 ";
    for (int i = 0; i < runs / 2; ++i)
        out += "\\b abcdef\\b0 ghijkl";
    out += "}";
    return out;
}

void layOut(const AttributedString &text)
{
    QTextDocument document;
    document.setTextWidth(500);
    TextDocumentBridge::write(text, &document);
    benchmark::DoNotOptimize(document.size().height());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("Writing and laying out one paragraph of N style runs without a break opportunity, "
                "against the same text in one style\n");
    for (const int runs : {50'000, 200'000}) {
        const QByteArray input = rtf(runs);
        const AttributedString styled = *RtfReader::read(input);
        const AttributedString plain(styled.text(), styled.runs().first().attributes);
        const std::vector<double> ms = bench::medianMs({[&] { layOut(styled); }, [&] { layOut(plain); }}, 3);
        std::printf("N = %d (%lld bytes of RTF): %.0f ms against %.0f ms = ratio %.2f\n", runs,
                    qint64(input.size()), ms[0], ms[1], ms[0] / ms[1]);
    }
    bench::printMachineLoad();
    return 0;
}
