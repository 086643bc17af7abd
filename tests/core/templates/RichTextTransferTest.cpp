#include "templates/RichTextTransfer.h"

#include "richtext/RtfdPackage.h"

#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tq;

namespace {

AttributedString styledSample()
{
    AttributedString text;
    TextAttributes bold;
    bold.bold = true;
    bold.fontFamily = QStringLiteral("Liberation Serif");
    bold.fontSize = 18;
    text.append(QStringLiteral("{{appName}}"), bold);
    TextAttributes red;
    red.foregroundColor = QColor(200, 0, 0);
    red.italic = true;
    text.append(QStringLiteral(" – Änderungen\n"), red);
    return text;
}

} // namespace

// An RTF written by LibreOffice Writer (converted from a small HTML page).
TEST(RichTextTransfer, ImportsRtfOfAnotherWordProcessor)
{
    QString error;
    const std::optional<AttributedString> text =
        RichTextTransfer::importFile(test::testDataPath("templates/writer-template.rtf"), &error);
    ASSERT_TRUE(text) << error.toStdString();
    EXPECT_TRUE(text->text().contains("Release notes of {{appName}}"));
    EXPECT_TRUE(text->text().contains("{{#releases}}"));
    EXPECT_TRUE(text->text().contains("Größe"));
    const qsizetype bold = text->indexOf("{{appName}}");
    ASSERT_GE(bold, 0);
    EXPECT_EQ(text->attributesAt(bold).bold, std::optional<bool>(true));
    const qsizetype italic = text->indexOf("italic");
    ASSERT_GE(italic, 0);
    EXPECT_EQ(text->attributesAt(italic).italic, std::optional<bool>(true));
}

TEST(RichTextTransfer, ExportReadsBackEqual)
{
    QTemporaryDir dir;
    const AttributedString sample = styledSample();
    const struct {
        const char *chosen;
        const char *written;
        bool package;
    } cases[] = {
        {"Rich-Text-Template", "Rich-Text-Template.rtfd", true},
        {"named.rtfd", "named.rtfd", true},
        {"single.rtf", "single.rtf", false},
        {"upper.RTF", "upper.RTF", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        QString error;
        const QString chosen = dir.filePath(c.chosen);
        EXPECT_EQ(RichTextTransfer::exportPath(chosen), dir.filePath(c.written));
        ASSERT_TRUE(RichTextTransfer::exportFile(sample, chosen, &error)) << error.toStdString();
        const QFileInfo written(dir.filePath(c.written));
        EXPECT_EQ(written.isDir(), c.package);
        if (c.package) {
            EXPECT_TRUE(QFile::exists(written.filePath() + "/TXT.rtf"));
        }
        const std::optional<AttributedString> back = RichTextTransfer::importFile(written.filePath(), &error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(back->text(), sample.text());
        EXPECT_EQ(back->attributesAt(0).bold, std::optional<bool>(true));
        EXPECT_EQ(back->attributesAt(0).fontSize, std::optional<double>(18));
        EXPECT_EQ(back->attributesAt(13).foregroundColor, std::optional<QColor>(QColor(200, 0, 0)));
    }
}

TEST(RichTextTransfer, ExportReplacesAPackageWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("kept.rtfd");
    // An earlier export with an attachment the new text no longer has.
    AttributedString old(QStringLiteral("old "));
    TextAttributes picture;
    picture.attachment = TextAttachment{QStringLiteral("stale.png"), QByteArray("old"), 0, 0};
    old.append(QString(QChar(0xFFFC)), picture);
    ASSERT_TRUE(RtfdPackage::write(old, package));
    ASSERT_TRUE(QFile::exists(package + "/stale.png"));
    QString error;
    ASSERT_TRUE(RichTextTransfer::exportFile(styledSample(), package, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(package + "/stale.png"));
    EXPECT_TRUE(QFile::exists(package + "/TXT.rtf"));

    // A folder that is not such a package is never replaced.
    const QString notOurs = dir.filePath("notes.rtfd");
    ASSERT_TRUE(QDir().mkpath(notOurs));
    QFile mine(notOurs + "/diary.txt");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    EXPECT_FALSE(RichTextTransfer::exportFile(styledSample(), notOurs, &error));
    EXPECT_TRUE(QFile::exists(notOurs + "/diary.txt"));

    // A single-file export onto a folder fails and leaves the folder alone.
    const QString folder = dir.filePath("folder.rtf");
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    EXPECT_FALSE(RichTextTransfer::exportFile(styledSample(), folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());

    // A package under a path that cannot hold one fails with a reason.
    error.clear();
    EXPECT_FALSE(RichTextTransfer::exportFile(styledSample(), dir.filePath("kept.rtfd/TXT.rtf/sub.rtfd"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFile::exists(package + "/TXT.rtf"));
}

TEST(RichTextTransfer, ImportFailuresExplainThemselves)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("notes.rtf"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("just text, no rtf");
    plain.close();
    const QString cases[] = {dir.filePath("missing.rtf"), plain.fileName(), dir.path()};
    for (const QString &path : cases) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(RichTextTransfer::importFile(path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

namespace {

// A FIFO with a writer waiting to hand it an RTF text: a reader that opens
// it gets the text instead of hanging, so reading it shows up as a success.
// Opening the far end when the test ends lets the writer go.
class FedFifo
{
public:
    explicit FedFifo(const QString &path) : m_path(path)
    {
        m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (!m_made)
            return;
        m_writer = std::thread([path]() {
            // A reader that opens the FIFO and closes it unread makes the
            // write fail; it must not end the test with SIGPIPE.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            static const char rtf[] = "{\\rtf1 from the pipe}";
            [[maybe_unused]] const ssize_t written = ::write(fd, rtf, sizeof rtf - 1);
            ::close(fd);
        });
    }
    ~FedFifo()
    {
        if (!m_writer.joinable())
            return;
        // Releases a writer still waiting for a reader.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }
    bool made() const { return m_made; }

private:
    QString m_path;
    bool m_made = false;
    std::thread m_writer;
};

bool isFifo(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(RichTextTransfer, ExportNeverWritesThroughLinksOrIntoPipes)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    for (const char *name : {"linked.rtf", "linked.rtfd"}) {
        SCOPED_TRACE(name);
        const QString link = dir.filePath(name);
        ASSERT_TRUE(QFile::link(victim, link));
        QString error;
        EXPECT_FALSE(RichTextTransfer::exportFile(styledSample(), link, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(contents(victim), QByteArray("precious"));
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim);
    }
    for (const char *name : {"dangling.rtf", "dangling.rtfd"}) {
        SCOPED_TRACE(name);
        const QString target = elsewhere.filePath(QStringLiteral("made-%1").arg(name));
        const QString link = dir.filePath(name);
        ASSERT_TRUE(QFile::link(target, link));
        EXPECT_FALSE(RichTextTransfer::exportFile(styledSample(), link));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    for (const char *name : {"pipe.rtf", "pipe.rtfd"}) {
        SCOPED_TRACE(name);
        const QString pipe = dir.filePath(name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        EXPECT_FALSE(RichTextTransfer::exportFile(styledSample(), pipe));
        EXPECT_TRUE(isFifo(pipe));
    }
    // Nothing was left behind beside the refused names.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 6);
}

TEST(RichTextTransfer, ImportRefusesPipesAndLinksOutOfAPackage)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.rtf");
    FedFifo fed(pipe);
    ASSERT_TRUE(fed.made());
    const QString linkToPipe = dir.filePath("link-to-pipe.rtf");
    ASSERT_TRUE(QFile::link(pipe, linkToPipe));

    // Packages whose text file is a pipe, a link to one, or a link to a
    // readable RTF file outside the package.
    const QString outside = dir.filePath("outside.rtf");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 secret}");
    }
    ASSERT_TRUE(RichTextTransfer::importFile(outside).has_value());
    const QString pipePackage = dir.filePath("pipe.rtfd");
    const QString linkedPipePackage = dir.filePath("linked-pipe.rtfd");
    const QString linkedPackage = dir.filePath("linked.rtfd");
    for (const QString &package : {pipePackage, linkedPipePackage, linkedPackage})
        ASSERT_TRUE(QDir().mkpath(package));
    FedFifo fedPackage(pipePackage + "/TXT.rtf");
    ASSERT_TRUE(fedPackage.made());
    ASSERT_TRUE(QFile::link(pipe, linkedPipePackage + "/TXT.rtf"));
    ASSERT_TRUE(QFile::link(outside, linkedPackage + "/TXT.rtf"));

    for (const QString &path : {pipe, linkToPipe, pipePackage, linkedPipePackage, linkedPackage}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(RichTextTransfer::importFile(path, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}
