#pragma once

#include "model/ModelTypes.h"
#include "model/TypeEnum.h"
#include "mustache/MustacheValue.h"

#include <QDateTime>
#include <QString>

#include <string>

namespace tq::test {

// A changelog with no releases and the given texts.
ChangelogPtr emptyChangelog(const QString &appName = QStringLiteral("MyApp"),
                            const QString &title = QStringLiteral("Changelog"),
                            const QString &subtitle = QStringLiteral("Subtitle"));

// A released release of the given version, dated `date` (local time),
// visible and not trashed.
ReleasePtr releasedRelease(qint64 major, qint64 minor, qint64 patch, const QString &content = QString(),
                           const QDateTime &date = QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
ReleasePtr unreleasedRelease(const QString &content = QString());
ChangePtr change(TypeEnum type, const QString &content, bool visible = true, bool trash = false);

// The small fixed document the built-in texts are filled from.
ChangelogPtr sampleChangelog();

// A readable form of a data value, for failure messages.
std::string describe(const MustacheValue &value);

} // namespace tq::test
