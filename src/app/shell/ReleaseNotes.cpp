#include "ReleaseNotes.h"

#include "AppResources.h"

#include "platform/Logger.h"
#include "richtext/RtfdPackage.h"
#include "richtext/TextDocumentBridge.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextDocument>
#include <QUrl>

namespace tq {

namespace {
// Reads the package with the rich-text code and shows it in a text document.
bool readPackage(const QString &path, QTextDocument *into, QString *error)
{
    const std::optional<AttributedString> text = RtfdPackage::read(path, error);
    if (!text)
        return false;
    TextDocumentBridge::write(*text, into);
    return true;
}

ReleaseNotes::Reader &installedReader()
{
    static ReleaseNotes::Reader reader = readPackage;
    return reader;
}

QString addressOf(const QString &path)
{
    if (path.startsWith(QLatin1Char(':')))
        return QStringLiteral("qrc") + path;
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
}
} // namespace

QString ReleaseNotes::defaultPath()
{
    ensureAppResources();
    return QStringLiteral(":/releasenotes/changelog.rtfd");
}

void ReleaseNotes::setReader(Reader reader)
{
    installedReader() = std::move(reader);
}

ReleaseNotes::Reader ReleaseNotes::reader()
{
    return installedReader();
}

ReleaseNotes ReleaseNotes::load(const QString &path)
{
    ReleaseNotes notes;
    notes.m_document = std::make_shared<QTextDocument>();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        notes.m_status = Status::Missing;
        notes.m_document->setPlainText(QStringLiteral("No changelog.rtfd file found"));
        return notes;
    }
    QString error;
    const Reader read = installedReader();
    bool ok = false;
    if (read)
        ok = read(path, notes.m_document.get(), &error);
    if (!ok && error.isEmpty())
        error = QCoreApplication::translate("tq::ReleaseNotes", "The file could not be read.");
    if (!ok) {
        Logger::global().error(QStringLiteral("fileURL: ") + addressOf(path));
        Logger::global().error(QStringLiteral("🛑 Could no load changelog.rtfd, error: ") + error);
        notes.m_status = Status::Unreadable;
        notes.m_document->clear();
        notes.m_document->setPlainText(QStringLiteral("🛑 Loading changelog.rtfd failed"));
        return notes;
    }
    notes.m_status = Status::Loaded;
    return notes;
}

} // namespace tq
