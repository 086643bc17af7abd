// RTFD packages of any content: reading one, showing it in a text document,
// reading it back and writing it as a package never crash, never hang.
//
// The input is split at its first two NUL bytes: the package's "TXT.rtf",
// then the files "a.png" and "b.bin" beside it.

#include "richtext/RtfdPackage.h"
#include "richtext/TextDocumentBridge.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzzer";
    static char *argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static QTemporaryDir folder;
    (void)offscreen;
    const QString package = folder.filePath(QStringLiteral("in.rtfd"));
    const QString written = folder.filePath(QStringLiteral("out.rtfd"));
    QDir(package).removeRecursively();
    if (!QDir().mkpath(package))
        return 0;

    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QStringList names{QStringLiteral("TXT.rtf"), QStringLiteral("a.png"), QStringLiteral("b.bin")};
    for (qsizetype i = 0; i < names.size() && i < parts.size(); ++i) {
        const QByteArray part = i + 1 < names.size() ? parts.at(i) : QList<QByteArray>(parts.mid(i)).join('\0');
        if (!writeFile(package + u'/' + names.at(i), part))
            return 0;
    }

    (void)tq::RtfdPackage::isPackage(package);
    const std::optional<tq::AttributedString> text = tq::RtfdPackage::read(package);
    if (!text)
        return 0;
    QTextDocument document;
    tq::TextDocumentBridge::write(*text, &document);
    const tq::AttributedString shown = tq::TextDocumentBridge::read(document);
    // What the editors show can be stored again as a package and read back.
    if (tq::RtfdPackage::write(shown, written))
        (void)tq::RtfdPackage::read(written);
    return 0;
}
