#pragma once

#include <QCoreApplication>
#include <QString>

namespace tq::archive {

// Why reading or writing a keyed archive failed. The code says what kind of
// failure it was, the detail names the offending key, class or object and is
// meant for logs.
class ArchiveError
{
    Q_DECLARE_TR_FUNCTIONS(tq::archive::ArchiveError)

public:
    enum class Code {
        NotAPropertyList,   // the bytes are no binary or XML property list
        NotAnArchive,       // a property list, but no keyed archive
        Corrupt,            // inconsistent archive: bad UID, class record, value type...
        ClassNotAllowed,    // a class the reader does not accept at a key
        UnknownClass,       // a class name no registered class answers to
        LimitExceeded,      // too large, too deep or too many objects
        ReferenceCycle,     // an object that (indirectly) contains itself
        WrongRootClass,     // the root object is not of the expected class
        NoRootObject,       // the archive holds no root object
        EncodingFailed,     // the writer could not archive the graph
        TooLargeToRead,     // the writer's archive would exceed what the reader accepts
    };

    ArchiveError() = default;
    ArchiveError(Code code, QString detail) : m_code(code), m_detail(std::move(detail)) {}

    Code code() const { return m_code; }
    QString detail() const { return m_detail; }

    // The sentence for the user alone, without the detail.
    QString sentence() const;
    // The sentence followed by the detail (for logs).
    QString localizedDescription() const;

    bool operator==(const ArchiveError &) const = default;

private:
    Code m_code = Code::Corrupt;
    QString m_detail;
};

} // namespace tq::archive
