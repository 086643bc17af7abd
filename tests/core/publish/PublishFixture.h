#pragma once

#include "FakeFileChooser.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/Template.h"
#include "publish/BookmarkStore.h"
#include "publish/Publisher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tq::test {

// A document, a bookmark store and a folder of their own for each test, and
// a backend that fills templates recognisably:
//  text "T" becomes "filled[T|lang|limit]"; a text containing "{{broken"
//  cannot be filled; rich text gets "|limit" appended and is written as a
//  folder with TXT.rtf holding its plain text, which takes the place of
//  nothing or a folder.
class PublishFixture : public ::testing::Test
{
protected:
    PublishFixture();

    static PublishingBackend fakeBackend();

    TemplatePtr addTemplate(const QString &type, const QString &content, const QString &title = QStringLiteral("T"),
                            const QString &fileType = QString());
    // A target for the template writing `fileName` in the test folder, chosen
    // on this machine (its file bookmarked when it exists, else its folder).
    PublishTargetPtr addTarget(const TemplatePtr &templ, const QString &fileName, bool publish = true);
    // Adds a head release that is unpublished.
    ReleasePtr addHeadRelease();

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(name)); }
    static QByteArray read(const QString &file);
    static void write(const QString &file, const QByteArray &bytes);

    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    std::unique_ptr<BookmarkStore> store;
    std::unique_ptr<Publisher> publisher;
    std::shared_ptr<Changelog> changelog;
    FakeFileChooser chooser;
};

// The first line of a target: "🗞️ Published ", the kind padded to 16, two tabs.
QString firstLine(const QString &paddedKind);

} // namespace tq::test
