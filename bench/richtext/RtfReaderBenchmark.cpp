// Reading RTF as LibreOffice writes it: a style sheet, list tables, every
// run with complex-script and East Asian properties, Hebrew, Arabic and
// Japanese as Unicode escapes, footnotes and one picture. The reference is
// QTextDocument::setHtml on the same text as HTML, timed in the same run.
//
// --summary_only skips the Google Benchmark runs. A full run ends with a
// summary: the reader's speed on 10 MB, the time setHtml takes for the same
// text, their ratio, and the reader's time at 2.5, 5 and 10 MB (it grows
// linearly when each doubling of the input doubles the time).

#include "MedianTiming.h"
#include "BenchMain.h"

#include "richtext/RtfReader.h"
#include "richtext/TextDocumentBridge.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>

using namespace tq;
using tq::bench::medianMs;

namespace {

QByteArray picturePng()
{
    // Each of the 400 squares sits at ((i*37) mod 480, (i*53) mod 320) and takes a colour computed
    // from i, so the PNG has varied content on top of the gradient.
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 320);
    gradient.setColorAt(0, QColor(200, 40, 40));
    gradient.setColorAt(1, QColor(30, 60, 220));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i)
        painter.fillRect((i * 37) % 480, (i * 53) % 320, 9, 7, QColor((i * 71) % 256, (i * 13) % 256, (i * 29) % 256));
    // Painting is ended before the image is encoded, so every rectangle is in the saved bytes.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void appendEscapes(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
        } else {
            out += "\\u";
            out += QByteArray::number(int(c.unicode()) > 32767 ? int(c.unicode()) - 65536 : int(c.unicode()));
            out += "\\'3f";
        }
    }
}

// A document of at least `size` bytes in the form LibreOffice gives its RTF.
QByteArray libreOfficeStyleRtf(qsizetype size)
{
    // The header opens the outer group and holds the font table, the colour table and the first
    // entry of the style sheet, with font 3 as the default font.
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff3\\adeflang1025\n"
        "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 Symbol;}"
        "{\\f2\\fswiss\\fprq2\\fcharset0 Arial;}{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}"
        "{\\f4\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}{\\f5\\fnil\\fprq2\\fcharset0 DejaVu Sans;}"
        "{\\f6\\fnil\\fprq2\\fcharset134 \\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\n"
        "{\\stylesheet{\\s0\\snext0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang1033\\langfe2052\\hich\\af3\\loch"
        "\\nowidctlpar\\hyphpar0\\ltrpar\\cf0\\f3\\fs24\\lang1033\\kerning1\\dbch\\af5\\langfe2052 Normal;}\n";
    // Adds 39 paragraph styles, \s21 to \s59, each based on \s0 and setting the complex-script,
    // high and East Asian fonts.
    for (int i = 1; i < 40; ++i)
        rtf += "{\\s" + QByteArray::number(20 + i) + "\\sbasedon0\\snext0\\rtlch\\af5\\afs28 \\ltrch\\hich\\af4\\loch"
            "\\sb240\\sa120\\keepn\\f4\\fs28\\dbch\\af5 Style " + QByteArray::number(i) + ";}\n";
    // Closes the style sheet, then adds one list with its override \ls1, an info group, page size
    // and margins, and a section that numbers footnotes from 1.
    rtf += "}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0"
           "{\\leveltext \\'01\\u61589 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}\\listid1}}"
           "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
           "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
           "{\\info{\\creatim\\yr2024\\mo5\\dy1\\hr10\\min0}}\\deftab709\n"
           "\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\sbknone\\ftnbj\\ftnstart1\n";

    // Every paragraph starts by resetting with \pard\plain and restating all of its properties, so
    // the reader handles the full property set again on every paragraph.
    const QByteArray paragraph =
        "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang1033\\langfe2052\\hich\\af3\\loch\\nowidctlpar"
        "\\hyphpar0\\ltrpar\\cf0\\f3\\fs24\\lang1033\\kerning1\\dbch\\af5\\langfe2052\\ql\\ltrpar";
    // The three scripts are escaped once and reused in every block.
    QByteArray hebrew;
    appendEscapes(hebrew, u"עברית עם מילים רבות");
    QByteArray arabic;
    appendEscapes(arabic, u"نص عربي طويل");
    QByteArray japanese;
    appendEscapes(japanese, u"日本語のテキスト");

    QByteArray picture = "\\pard\\plain {\\loch{\\*\\shppict{\\pict\\picscalex100\\picscaley100\\picw480\\pich320"
                         "\\picwgoal7200\\pichgoal4800\\pngblip\n";
    // The picture is a hex-encoded PNG, wrapped at 128 hex digits per line.
    const QByteArray hex = picturePng().toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        picture += hex.mid(i, 128) + '\n';
    picture += "}}}\\par\n";

    int n = 0;
    // Whole blocks are appended until the size is reached, so the document is at least `size`
    // bytes and overshoots by less than one block plus the closing brace.
    while (rtf.size() < size) {
        ++n;
        // The picture goes in only once, before block 40, so a document needing fewer than 40
        // blocks has none.
        if (n == 40)
            rtf += picture;
        // Each block is two paragraphs. The first is left-aligned, with bold italic, Hebrew,
        // larger Japanese and a footnote. The second is right-to-left, with Arabic, Hebrew,
        // coloured underlined text and the East Asian font \f6.
        rtf += paragraph + "{\\loch\nRelease " + QByteArray::number(n) + " brings a change to the way documents are read, "
            "with more text in each run so that lines wrap. }"
            "{\\rtlch\\ai\\ab \\ltrch\\loch\\i\\b\\loch\nbold italic words}{\\loch\n and }"
            "{\\ltrch \\rtlch\\ai\\ab\n" + hebrew + "}{\n }"
            "{\\rtlch\\afs36\\ab \\ltrch\\dbch\\afs36\\ab\\dbch\n" + japanese + "}"
            "{\\loch\n: a note}{{\\super \\loch \\chftn{\\*\\footnote \\chftn\\pard\\plain \\s25\\rtlch\\afs20 \\ltrch"
            "\\loch\\fs20{\\loch\n\\tab The note.}}}}{\\loch\n.}\n\\par "
            "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch\\lang1033\\hich\\af3\\loch\\cf0\\f3\\fs24\\dbch\\af5"
            "\\qr\\rtlpar{\n" + arabic + " }{\\ltrch \\rtlch\\ab\n" + hebrew + "}{\\loch\n - }"
            "{\\cf3\\loch\\ul coloured \\ulnone}{\\hich\\af6\\loch\\f6\\loch\nfont}\n\\par ";
    }
    // Closes the group opened by {\rtf1.
    rtf += "}\n";
    return rtf;
}

// Holds the generated documents, keyed by requested size so each size is built only once, and the
// HTML reference text.
struct Fixture
{
    std::map<qsizetype, QByteArray> documents;
    QString html;

    const QByteArray &document(qsizetype size)
    {
        // operator[] inserts an empty array for a new size, and the emptiness test then builds it.
        // A generated document is never empty, so it is never rebuilt.
        QByteArray &rtf = documents[size];
        if (rtf.isEmpty())
            rtf = libreOfficeStyleRtf(size);
        return rtf;
    }
};

Fixture &fixture()
{
    // The HTML is made on the first call. main makes that call before any run, so building it is
    // never timed.
    static Fixture f;
    if (f.html.isEmpty()) {
        // The same text, styling and picture as HTML, as QTextDocument writes it.
        const std::optional<AttributedString> text = RtfReader::read(f.document(10 << 20));
        QTextDocument document;
        TextDocumentBridge::write(text.value_or(AttributedString()), &document);
        f.html = document.toHtml();
    }
    return f;
}

void BM_ReadLibreOfficeRtf(benchmark::State &state)
{
    // Fetching or building the document happens before the timed loop.
    const QByteArray &rtf = fixture().document(state.range(0));
    for (auto _ : state) {
        const std::optional<AttributedString> text = RtfReader::read(rtf);
        // `text->` assumes the read succeeded. Using the length keeps the read from being
        // optimised away.
        benchmark::DoNotOptimize(text->length());
    }
    // The byte count gives the reported speed, and the complexity N lets the oN fit relate time to
    // the actual document size.
    state.SetBytesProcessed(qint64(state.iterations()) * rtf.size());
    state.SetComplexityN(rtf.size());
}

void BM_SetHtmlOfTheSameText(benchmark::State &state)
{
    const QString &html = fixture().html;
    for (auto _ : state) {
        // A new document each iteration means every setHtml starts from an empty document; its
        // construction is inside the timing.
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
}

void summary()
{
    Fixture &f = fixture();
    // The order fixes the indexes used below: ms[0] is 10 MB, ms[1] is 5 MB, ms[2] is 2.5 MB
    // (2,621,440 bytes) and ms[3] is setHtml.
    const qsizetype sizes[] = {10 << 20, 5 << 20, qsizetype(2.5 * (1 << 20))};
    std::vector<std::function<void()>> work;
    for (const qsizetype size : sizes) {
        const QByteArray &rtf = f.document(size);
        // The lambda holds a reference into the map. std::map keeps references valid when later
        // sizes are inserted.
        work.push_back([&rtf] { benchmark::DoNotOptimize(RtfReader::read(rtf)->length()); });
    }
    work.push_back([&f] {
        QTextDocument document;
        document.setHtml(f.html);
        benchmark::DoNotOptimize(document.characterCount());
    });
    // One median per work entry, in the same order as `work`.
    const std::vector<double> ms = medianMs(work, 7);
    // The actual size is used, which is slightly over 10 MB.
    const double megabytes = double(f.document(sizes[0]).size()) / (1 << 20);
    std::printf("\nLibreOffice-style RTF of %.1f MB; CPU time, median of 7 runs\n", megabytes);
    std::printf("RtfReader::read %.1f ms = %.0f MB/s\n", ms[0], megabytes / (ms[0] / 1000.0));
    std::printf("QTextDocument::setHtml of the same text (%.1f MB of HTML) %.1f ms\n",
                double(f.html.size()) * 2 / (1 << 20), ms[3]);
    std::printf("read / setHtml = ratio %.3f\n", ms[0] / ms[3]);
    // The sizes differ by a factor of 4, so a ratio near 4 means linear growth; the overshoot in
    // each document makes this approximate.
    std::printf("reading 2.5, 5, 10 MB: %.1f, %.1f, %.1f ms (10 MB / 2.5 MB = %.2f, 4 when linear)\n", ms[2], ms[1],
                ms[0], ms[0] / ms[2]);
}

} // namespace

BENCHMARK(BM_ReadLibreOfficeRtf)
    ->Arg(qsizetype(2.5 * (1 << 20)))
    ->Arg(5 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SetHtmlOfTheSameText)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The offscreen platform lets QGuiApplication, which QImage, QPainter and QTextDocument need
    // here, start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    fixture();
    tq::bench::runBenchmarks(argc, argv, summary);
    return 0;
}
