#pragma once

#include <QString>

#include <functional>
#include <memory>

class QTextDocument;

namespace tq {

// The application's own release notes, the rich-text package
// ":/releasenotes/changelog.rtfd" that ships with it, read afresh each time.
class ReleaseNotes
{
public:
    enum class Status { Loaded, Missing, Unreadable };

    // Reads an RTFD package into a text document; false with an error text
    // when it cannot.
    using Reader = std::function<bool(const QString &packagePath, QTextDocument *into, QString *error)>;

    static QString defaultPath();
    // The rich-text reader; the RTFD package reader unless replaced (tests).
    static void setReader(Reader reader);
    static Reader reader();

    // Reads the package at `path`. Missing: the text is "No changelog.rtfd
    // file found". Unreadable: logs two error lines and the text is "🛑
    // Loading changelog.rtfd failed".
    static ReleaseNotes load(const QString &path = defaultPath());

    Status status() const { return m_status; }
    // The notes, or one line saying why there are none; owned by this.
    QTextDocument *document() const { return m_document.get(); }

private:
    Status m_status = Status::Missing;
    std::shared_ptr<QTextDocument> m_document;
};

} // namespace tq
