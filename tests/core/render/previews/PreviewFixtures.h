#pragma once

// Documents for the preview tests: the new-document defaults plus a number
// of released releases with a few changes each.

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/NewDocument.h"
#include "model/Release.h"
#include "model/Template.h"
#include "model/TypeEnum.h"
#include "model/Version.h"

#include <QDateTime>
#include <QTimeZone>

namespace tq::test {

inline ReleasePtr makeRelease(int major, int minor, const QString &description)
{
    auto release = Release::create();
    release->setVersion(Version::create(major, minor, 0));
    release->setReleaseDate(QDateTime(QDate(2024, 1 + (minor % 12), 1 + (major % 28)), QTime(12, 0), QTimeZone::utc()));
    release->setContent(description);
    release->appendChange(Change::create(TypeEnum::Feature, QStringLiteral("Feature %1.%2 with **bold** text").arg(major).arg(minor)));
    release->appendChange(Change::create(TypeEnum::Fixed, QStringLiteral("Fixed crash in `parser` of %1.%2").arg(major).arg(minor)));
    release->appendChange(Change::create(TypeEnum::Improvement, QStringLiteral("Faster start & smaller <files>")));
    return release;
}

// The default document with `released` released releases, newest 1.<n-1>.
inline ChangelogPtr makeDocument(int released)
{
    ChangelogPtr changelog = newDefaultChangelog();
    for (const ReleasePtr &release : changelog->releases()) {
        if (release->unreleased())
            release->appendChange(Change::create(TypeEnum::Feature, QStringLiteral("Upcoming preview panes")));
    }
    for (int i = 0; i < released; ++i)
        changelog->addRelease(makeRelease(1, i, QStringLiteral("Release number %1.").arg(i)));
    return changelog;
}

inline TemplatePtr templateOfKind(const Changelog &changelog, const QString &kind)
{
    for (const TemplatePtr &templ : changelog.templates()) {
        if (templ->type() == kind)
            return templ;
    }
    return {};
}

} // namespace tq::test
