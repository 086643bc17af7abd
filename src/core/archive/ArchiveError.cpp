#include "archive/ArchiveError.h"

namespace tq::archive {

QString ArchiveError::sentence() const
{
    QString sentence;
    switch (m_code) {
    case Code::NotAPropertyList:
    case Code::NotAnArchive:
    case Code::Corrupt:
    case Code::NoRootObject:
        sentence = tr("The data couldn’t be read because it isn’t in the correct format.");
        break;
    case Code::ClassNotAllowed:
    case Code::UnknownClass:
    case Code::WrongRootClass:
        sentence = tr("The data couldn’t be read because it holds an object of an unexpected class.");
        break;
    case Code::LimitExceeded:
        sentence = tr("The data couldn’t be read because it is too large or too deeply nested.");
        break;
    case Code::ReferenceCycle:
        sentence = tr("The data couldn’t be read because an object refers to itself.");
        break;
    case Code::EncodingFailed:
        sentence = tr("The data couldn’t be written.");
        break;
    case Code::TooLargeToRead:
        sentence = tr("The data wasn’t written because it would be too large or too deeply nested to be read again.");
        break;
    }
    return sentence;
}

QString ArchiveError::localizedDescription() const
{
    if (m_detail.isEmpty())
        return sentence();
    return sentence() + u' ' + m_detail;
}

} // namespace tq::archive
