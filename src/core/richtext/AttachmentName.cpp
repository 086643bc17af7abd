/*
 * Turns an arbitrary name into an attachment file name, then makes it distinct from names already
 * in use. cleanAttachmentName keeps only the last path component, drops unwanted characters, trims
 * and caps the length; uniqueAttachmentName cleans first, then numbers the stem until no taken
 * name matches, ignoring case.
 */
#include "richtext/AttachmentName.h"

#include <QFileInfo>

namespace tq {

QString cleanAttachmentName(const QString &name)
{
    // Only the last path component counts, whichever separator was used.
    QString base = name;
    const qsizetype slash = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (slash >= 0)
        base = base.mid(slash + 1);

    QString cleaned;
    cleaned.reserve(base.size());
    for (qsizetype i = 0; i < base.size(); ++i) {
        const QChar c = base.at(i);
        // A surrogate pair is copied whole so characters outside the BMP, such as emoji, survive;
        // a lone surrogate falls to the check below and is dropped.
        if (c.isHighSurrogate() && i + 1 < base.size() && base.at(i + 1).isLowSurrogate()) {
            cleaned.append(c);
            cleaned.append(base.at(++i));
            continue;
        }
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == u':' || u == u'*' || u == u'?' || u == u'"' || u == u'<' || u == u'>'
            || u == u'|' || u == u'{' || u == u'}' || u == u';' || c.category() == QChar::Other_Format
            || c.isSurrogate())
            continue;
        cleaned.append(c);
    }
    cleaned = cleaned.trimmed();
    // Removing every leading dot also turns "." and ".." into an empty name, which becomes
    // "Attachment" below.
    while (cleaned.startsWith(u'.'))
        cleaned.remove(0, 1);
    cleaned = cleaned.trimmed();
    if (cleaned.size() > 128) {
        // Keeps up to 16 characters of extension: a 200-character name ending ".pdf" becomes its
        // first 124 characters plus ".pdf", 128 in all.
        const QString suffix = QFileInfo(cleaned).suffix().left(16);
        cleaned = cleaned.left(128 - suffix.size() - 1).trimmed() + u'.' + suffix;
    }
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("Attachment");
    if (cleaned.compare(QLatin1String("TXT.rtf"), Qt::CaseInsensitive) == 0)
        cleaned = QStringLiteral("TXT attachment.rtf");
    return cleaned;
}

QString uniqueAttachmentName(const QString &name, const QStringList &taken)
{
    const QString cleaned = cleanAttachmentName(name);
    if (!taken.contains(cleaned, Qt::CaseInsensitive))
        return cleaned;
    const qsizetype dot = cleaned.lastIndexOf(u'.');
    const QString stem = dot > 0 ? cleaned.left(dot) : cleaned;
    const QString extension = dot > 0 ? cleaned.mid(dot) : QString();
    // For example, "notes.txt" with that name taken gives "notes 2.txt", then "notes 3.txt" if
    // that is taken too.
    for (int n = 2;; ++n) {
        const QString candidate = stem + u' ' + QString::number(n) + extension;
        if (!taken.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

} // namespace tq
