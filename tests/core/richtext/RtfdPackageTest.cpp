/*
 * Tests for writing and reading RTFD packages: each test builds an AttributedString, often with
 * withAttachments, writes it into a temporary folder and checks the folder listing from entries
 * and the text read back. Writes go through a staging folder that is committed at the end; a
 * commit callback that returns false shows the old package survives a failed write. Other tests
 * check that the package text matches RtfWriter's plain output byte for byte, that isPackage
 * recognises a folder by the attachments its text names, and that built-in resources and an
 * existing package load. They also check that one attachment file named many times is held once in
 * memory.
 */
#include "richtext/BuiltInRichText.h"
#include "richtext/RtfdPackage.h"
#include "richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestData.h"

#include <gtest/gtest.h>


using namespace tq;
using tq::test::tinyPng;

namespace {

// The positions are fixed: "Before " fills indexes 0 to 6, the first attachment character is at 7,
// " middle " fills 8 to 15 and the second attachment is at 16. The tests read attributesAt(7) and
// attributesAt(16) for this reason.
AttributedString withAttachments(const QString &firstName, const QString &secondName)
{
    TextAttributes bold;
    bold.bold = true;
    AttributedString s(QStringLiteral("Before "), bold);
    TextAttributes image;
    image.attachment = TextAttachment{firstName, tinyPng(), 20, 20};
    s.append(QString(QChar(0xFFFC)), image);
    s.append(QStringLiteral(" middle "));
    TextAttributes other;
    other.attachment = TextAttachment{secondName, QByteArray("second"), 0, 0};
    s.append(QString(QChar(0xFFFC)), other);
    s.append(QStringLiteral(" after"));
    return s;
}

// Hidden entries are included, so a staging folder or a dot file left behind would show up. The
// sort is by name and case-sensitive, so uppercase names come first, as in "SAME 2.png" before
// "TXT.rtf" before "same.png".
QStringList entries(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(RtfdPackageTest, WritesAndReadsAPackageWithAttachments)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Notes.rtfd"));
    const AttributedString text = withAttachments(QStringLiteral("picture.png"), QStringLiteral("data.bin"));
    QString error;
    ASSERT_TRUE(RtfdPackage::write(text, path, &error)) << error.toStdString();
    // The attachments become files beside TXT.rtf under their own names.
    EXPECT_EQ(entries(path), (QStringList{"TXT.rtf", "data.bin", "picture.png"}));
    EXPECT_EQ(entries(folder.path()), QStringList{"Notes.rtfd"});  // no staging folder left behind

    const std::optional<AttributedString> read = RtfdPackage::read(path, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_EQ(*read, text);
    EXPECT_EQ(readRichTextFile(path), text);

    // The files hold the bytes the plain writer gives: the package's text
    // names its attachments, the single file embeds them. Long enough here
    // to be made in several parts side by side.
    AttributedString longText = text;
    TextAttributes bold;
    bold.bold = true;
    // 30,000 lines with alternating bold make the RTF long enough to be built in several parts.
    // The parts must join into exactly what RtfWriter::write gives in one go.
    for (int i = 0; i < 30'000; ++i)
        longText.append(QStringLiteral("line %1\n").arg(i), i % 2 ? TextAttributes() : bold);
    ASSERT_TRUE(RtfdPackage::write(longText, path, &error)) << error.toStdString();
    QFile packageText(path + QStringLiteral("/TXT.rtf"));
    ASSERT_TRUE(packageText.open(QIODevice::ReadOnly));
    // The package's text is the PackageFiles output, with file names from attachmentFileNames, so
    // the RTF and the files beside it agree on every name.
    EXPECT_TRUE(packageText.readAll()
                == RtfWriter::write(longText, RtfWriter::Attachments::PackageFiles,
                                    RtfdPackage::attachmentFileNames(longText)));
    const QString single = folder.filePath(QStringLiteral("Notes.rtf"));
    ASSERT_TRUE(writeRichTextFile(longText, single, &error)) << error.toStdString();
    QFile singleFile(single);
    ASSERT_TRUE(singleFile.open(QIODevice::ReadOnly));
    // The single file is compared with richTextFileData, which embeds the attachments rather than
    // naming files.
    EXPECT_TRUE(singleFile.readAll() == richTextFileData(longText));
}

TEST(RtfdPackageTest, AttachmentNamesAreCleanedAndUnique)
{
    struct Case { QString first; QString second; QStringList files; };
    // Each case gives the two attachment names and the files expected. Directory parts are dropped
    // ("../../outside.png" gives outside.png). A name that differs only in case gets " 2" before
    // its extension. A name that would clash with TXT.rtf becomes "TXT attachment.rtf". A leading
    // dot is dropped, an empty name becomes "Attachment", and "a\\b\\..\\c:d" ends as "cd".
    // Non-ASCII names are kept.
    const Case cases[] = {
        {QStringLiteral("../../outside.png"), QStringLiteral("/etc/passwd"), {"TXT.rtf", "outside.png", "passwd"}},
        {QStringLiteral("same.png"), QStringLiteral("SAME.png"), {"SAME 2.png", "TXT.rtf", "same.png"}},
        {QStringLiteral("TXT.rtf"), QStringLiteral(".hidden"), {"TXT attachment.rtf", "TXT.rtf", "hidden"}},
        {QStringLiteral(""), QStringLiteral("a\\b\\..\\c:d"), {"Attachment", "TXT.rtf", "cd"}},
        {QStringLiteral("Grüße 📷.png"), QStringLiteral("naïve.txt"), {"Grüße 📷.png", "TXT.rtf", "naïve.txt"}},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("x.rtfd"));
        ASSERT_TRUE(RtfdPackage::write(withAttachments(c.first, c.second), path));
        EXPECT_EQ(entries(path), c.files) << c.first.toStdString();
        EXPECT_EQ(entries(folder.path()), QStringList{"x.rtfd"}) << c.first.toStdString();
        const std::optional<AttributedString> read = RtfdPackage::read(path);
        ASSERT_TRUE(read.has_value());
        // Whatever a file ends up being called, the text still leads each attachment character to
        // its own bytes.
        EXPECT_EQ(read->attributesAt(7).attachment->data, tinyPng());
        EXPECT_EQ(read->attributesAt(16).attachment->data, QByteArray("second"));
    }
}

TEST(RtfdPackageTest, AFailedWriteLeavesTheOldPackageIntact)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Changelog.rtfd"));
    const AttributedString old(QStringLiteral("old content"));
    ASSERT_TRUE(RtfdPackage::write(old, path));

    QString stagingSeen;
    QString error;
    // The callback receives the staging folder just before the commit. Returning false must abort
    // the write, set an error, and remove the staging folder.
    const bool written = RtfdPackage::write(withAttachments(QStringLiteral("a.png"), QStringLiteral("b.bin")), path,
                                            &error, [&](const QString &staging) {
                                                stagingSeen = staging;
                                                return false;  // as if the disk filled up at the end
                                            });
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    // The old text, its single file and the parent folder's listing are all unchanged.
    EXPECT_EQ(RtfdPackage::read(path), old);
    EXPECT_EQ(entries(path), QStringList{"TXT.rtf"});
    EXPECT_FALSE(QFileInfo::exists(stagingSeen));
    EXPECT_EQ(entries(folder.path()), QStringList{"Changelog.rtfd"});

    // A successful write replaces the old package as a whole.
    ASSERT_TRUE(RtfdPackage::write(withAttachments(QStringLiteral("a.png"), QStringLiteral("b.bin")), path));
    // The old package had only TXT.rtf; after the commit the folder holds exactly the new files.
    EXPECT_EQ(entries(path), (QStringList{"TXT.rtf", "a.png", "b.bin"}));
    EXPECT_EQ(entries(folder.path()), QStringList{"Changelog.rtfd"});
}

// A long text, made in parts side by side as it is written, gives the files
// the plain writer makes, as often as it is written; its writes refuse
// another's folder and a refused commit.
TEST(RtfdPackageTest, ALongTextIsWrittenAsThePlainWriterMakesIt)
{
    QTemporaryDir folder;
    AttributedString text = withAttachments(QStringLiteral("a.png"), QStringLiteral("b.bin"));
    // 20,001 copies name only a.png and c0.bin to c2.bin, each always with the same bytes. The
    // package therefore holds six files, not one per attachment.
    for (int i = 0; i < 20'000; ++i)
        text.append(withAttachments(QStringLiteral("a.png"), QStringLiteral("c%1.bin").arg(i % 3)));
    const auto filesOf = [](const QString &package) {
        QList<std::pair<QString, QByteArray>> files;
        for (const QString &name : entries(package)) {
            QFile file(QDir(package).filePath(name));
            files.append({name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable")});
        }
        return files;
    };
    const QByteArray plain =
        RtfWriter::write(text, RtfWriter::Attachments::PackageFiles, RtfdPackage::attachmentFileNames(text));
    const QString package = folder.filePath(QStringLiteral("Changelog.rtfd"));
    QList<std::pair<QString, QByteArray>> first;
    // The second write replaces the first package. It must produce files equal to the first write,
    // so repeated publishing is stable.
    for (int time = 0; time < 2; ++time) {
        QString error;
        ASSERT_TRUE(RtfdPackage::write(text, package, &error)) << error.toStdString();
        const QList<std::pair<QString, QByteArray>> files = filesOf(package);
        ASSERT_EQ(files.size(), 6);
        // TXT.rtf sorts first because uppercase 'T' comes before the lowercase names.
        EXPECT_EQ(files.first().first, QStringLiteral("TXT.rtf"));
        EXPECT_TRUE(files.first().second == plain);
        if (time == 0)
            first = files;
        EXPECT_EQ(files, first);
    }
    EXPECT_EQ(entries(package), (QStringList{"TXT.rtf", "a.png", "b.bin", "c0.bin", "c1.bin", "c2.bin"}));
    const QString rtf = folder.filePath(QStringLiteral("single.rtf"));
    ASSERT_TRUE(writeRichTextFile(text, rtf));
    QFile written(rtf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == richTextFileData(text));

    // A folder of someone else's and a package whose commit is refused stay as they were.
    const QString foreign = folder.filePath(QStringLiteral("foreign"));
    // A folder holding a subfolder and no TXT.rtf is not a package. Both writers must refuse to
    // replace it and leave its contents as they were.
    ASSERT_TRUE(QDir().mkpath(foreign + QStringLiteral("/inside")));
    QString error;
    EXPECT_FALSE(RtfdPackage::write(text, foreign, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeRichTextFile(text, foreign));
    EXPECT_EQ(entries(foreign), QStringList{"inside"});
    // A refused commit keeps the package from the loop, and the parent listing shows no staging
    // folder left.
    EXPECT_FALSE(RtfdPackage::write(AttributedString(QStringLiteral("other")), package, nullptr,
                                    [](const QString &) { return false; }));
    EXPECT_EQ(filesOf(package), first);
    EXPECT_EQ(entries(folder.path()), (QStringList{"Changelog.rtfd", "foreign", "single.rtf"}));
}

// The parent folder "missing" does not exist, and write must fail with an error rather than create
// it.
TEST(RtfdPackageTest, WritingIntoAMissingFolderFails)
{
    QTemporaryDir folder;
    QString error;
    EXPECT_FALSE(RtfdPackage::write(AttributedString(QStringLiteral("x")),
                                    folder.filePath(QStringLiteral("missing/x.rtfd")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RtfdPackageTest, ReadingRefusesWhatIsNotAPackage)
{
    QTemporaryDir folder;
    QString error;
    EXPECT_FALSE(RtfdPackage::read(folder.path(), &error).has_value());  // no TXT.rtf
    EXPECT_FALSE(RtfdPackage::read(folder.filePath(QStringLiteral("none")), &error).has_value());

    // An attachment reached through a link is not followed.
    const QString package = folder.filePath(QStringLiteral("p.rtfd"));
    QDir().mkpath(package);
    QFile secret(folder.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // The package's text names link.txt, which points at a file outside the package. Reading still
    // succeeds, but that attachment comes back with no data.
    QFile::link(secret.fileName(), package + QStringLiteral("/link.txt"));
    QFile rtf(package + QStringLiteral("/TXT.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1 {{\\NeXTGraphic link.txt \\width0 \\height0}\\'ac}}");
    rtf.close();
    const std::optional<AttributedString> read = RtfdPackage::read(package);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->attributesAt(0).attachment->data.isEmpty());
}

TEST(RtfdPackageTest, APackageIsKnownByTheAttachmentsItsTextNames)
{
    // Attachment groups anywhere in the text, also where they cross the
    // pieces the text is read in; only files the text names may be there.
    const QByteArray header("{\\rtf1\\ansi\\ansicpg1252 {\\fonttbl\\f0\\fswiss Helvetica;}\n");
    // The escaped byte in the group's file name stands for the "é" in the file names the cases
    // create.
    const QByteArray group("{{\\NeXTGraphic pic\\'e9.png \\width40 \\height40}\\'ac}");
    const struct {
        const char *name;
        // In the case "a group across two pieces", the 51-byte group starts 20 bytes before the
        // 256 KiB mark, so it crosses into the next piece.
        qsizetype textBefore; // bytes of text before the group
        QStringList files;    // besides TXT.rtf
        bool package;
        // 'X' also occurs in the control word. A long run of it checks that partial matches
        // neither hide a later group nor make the text name a file.
        char fill = 'w';      // what the text before the group is made of
    } cases[] = {
        {"only its text", 0, {}, true},
        {"a named attachment", 10, {QStringLiteral("pic\u00e9.png")}, true},
        {"a named attachment far into the text", 5 * 1024 * 1024, {QStringLiteral("pic\u00e9.png")}, true},
        {"a group across two pieces", 256 * 1024 - header.size() - 20, {QStringLiteral("pic\u00e9.png")}, true},
        {"a file the text does not name", 10, {QStringLiteral("pic\u00e9.png"), QStringLiteral("other.png")}, false},
        {"a group after a text of letters the control word shares", 3 * 1024 * 1024 + 5,
         {QStringLiteral("pic\u00e9.png")}, true, 'X'},
        {"a text of such letters alone", 3 * 1024 * 1024, {}, true, 'X'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString package = folder.filePath(QStringLiteral("p.rtfd"));
        ASSERT_TRUE(QDir().mkpath(package));
        QFile rtf(package + QStringLiteral("/TXT.rtf"));
        ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
        // The group is added only when files are expected, and the closing brace ends the RTF in
        // every case.
        rtf.write(header + QByteArray(c.textBefore, c.fill) + (c.files.isEmpty() ? QByteArray() : group) + "}");
        rtf.close();
        for (const QString &name : c.files) {
            QFile file(package + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(tinyPng());
        }
        EXPECT_EQ(RtfdPackage::isPackage(package), c.package);
    }

    // A folder with a text alone is a package only when the text is RTF.
    // Blank space before it counts, up to the length one piece is read in.
    const QByteArray words("{\\rtf1 words}");
    // A byte order mark and blank lines before "{\rtf1" are allowed. With 256 KiB minus 5
    // newlines, "{\rtf1" begins inside the first piece, so the folder counts as a package. With
    // exactly 256 KiB of newlines it begins after the first piece, so it does not.
    for (const auto &[text, package] :
         {std::pair{QByteArray("plain words, no RTF"), false},
          std::pair{QByteArray("\xEF\xBB\xBF \n{\\rtf1 words}"), true},
          std::pair{QByteArray(10 * 1024, ' ') + words, true},
          std::pair{QByteArray(256 * 1024 - 5, '\n') + words, true},
          std::pair{QByteArray(256 * 1024, '\n') + words, false}}) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("p.rtfd"));
        ASSERT_TRUE(QDir().mkpath(path));
        QFile rtf(path + QStringLiteral("/TXT.rtf"));
        ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
        rtf.write(text);
        rtf.close();
        EXPECT_EQ(RtfdPackage::isPackage(path), package) << text.left(40).toStdString();
    }

    // Text that spells the control word, far from any group, names nothing.
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("t.rtfd"));
    // The writer escapes the backslash, so the text only spells the control word. The package
    // names no attachment and stays a package with TXT.rtf alone.
    ASSERT_TRUE(RtfdPackage::write(AttributedString(QString(100000, u'w') + QStringLiteral("\\NeXTGraphic x.png")), package));
    EXPECT_TRUE(RtfdPackage::isPackage(package));
}

TEST(RtfdPackageTest, APackageWithAHugeTextIsReplacedWithoutReadingItWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Changelog.rtfd"));
    ASSERT_TRUE(RtfdPackage::write(withAttachments(QStringLiteral("a.png"), QStringLiteral("b.bin")), path));
    // A text longer than any file the package reader takes in (sparse, so
    // it costs no disk).
    QFile text(path + QStringLiteral("/TXT.rtf"));
    // isPackage must still recognise the package although its text is more than maxFileSize.
    ASSERT_TRUE(text.resize(RtfdPackage::maxFileSize + 8 * 1024 * 1024));
    EXPECT_TRUE(RtfdPackage::isPackage(path));
    QString error;
    const AttributedString next(QStringLiteral("published again"));
    ASSERT_TRUE(RtfdPackage::write(next, path, &error)) << error.toStdString();
    EXPECT_EQ(RtfdPackage::read(path), next);

    // A folder holding a file besides those its text names stays untouched.
    QFile(path + QStringLiteral("/TXT.rtf")).resize(RtfdPackage::maxFileSize + 1);
    QFile stray(path + QStringLiteral("/stray.txt"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    EXPECT_FALSE(RtfdPackage::isPackage(path));
    EXPECT_FALSE(RtfdPackage::write(next, path, &error));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/stray.txt")));
}

TEST(BuiltInRichTextTest, TheBuiltInPackagesLoad)
{
    // Names with and without the .rtfd ending both load.
    for (const QString &name : {QStringLiteral("rftdTemplate_2"), QStringLiteral("rftdTemplate"),
                                QStringLiteral("changelog.rtfd")}) {
        QString error;
        const std::optional<AttributedString> text = loadBuiltInRichText(name, &error);
        ASSERT_TRUE(text.has_value()) << name.toStdString() << ": " << error.toStdString();
        EXPECT_GT(text->length(), 100) << name.toStdString();
    }
    QString error;
    // An unknown name gives no text and sets an error.
    EXPECT_FALSE(loadBuiltInRichText(QStringLiteral("nothing"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    // The package reader reads them from the resources too.
    const QString notes = builtInRichTextPath(QStringLiteral("changelog"));
    // builtInRichTextPath adds ".rtfd" and points into the resources, and the package reader reads
    // that path to the same text.
    EXPECT_EQ(notes, QStringLiteral(":/richtext/changelog.rtfd"));
    EXPECT_EQ(RtfdPackage::read(notes, &error), loadBuiltInRichText(QStringLiteral("changelog.rtfd")))
        << error.toStdString();
}

TEST(RtfdPackageTest, ReadsATextEditPackage)
{
    QString error;
    const std::optional<AttributedString> text =
        readRichTextFile(test::testDataPath(QStringLiteral("richtext/textedit.rtfd")), &error);
    ASSERT_TRUE(text.has_value()) << error.toStdString();
    EXPECT_EQ(text->text(), QStringLiteral("Before the picture\n\uFFFC\nAfter it."));
    // "Before the picture" is 18 characters and the newline is at 18, so the attachment character
    // is at index 19.
    const TextAttributes picture = text->attributesAt(19);
    ASSERT_TRUE(picture.attachment.has_value());
    EXPECT_EQ(picture.attachment->fileName, QStringLiteral("Pasted Graphic.png"));
    EXPECT_EQ(picture.attachment->data, tinyPng());
    EXPECT_EQ(picture.attachment->width, 1);
    EXPECT_EQ(picture.fontFamily, QStringLiteral("Helvetica"));

    // Written again and read back, it stays the same.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.rtfd"));
    // A copy written from this text must read back equal, attachment name and size included.
    ASSERT_TRUE(RtfdPackage::write(*text, copy));
    EXPECT_EQ(RtfdPackage::read(copy), text);
}

TEST(RtfdPackageTest, AFileShownManyTimesIsReadOnce)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("many.rtfd"));
    QDir().mkpath(package);
    QFile picture(package + QStringLiteral("/big.bin"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(1024 * 1024, 'x'));
    picture.close();
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 2000; ++i)
        rtf += "{{\\NeXTGraphic big.bin \\width0 \\height0}\\'ac}";
    rtf += "}";
    QFile text(package + QStringLiteral("/TXT.rtf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(rtf);
    text.close();

    const std::optional<AttributedString> read = RtfdPackage::read(package);
    ASSERT_TRUE(read.has_value());
    // Each group yields one attachment character, so the text is 2,000 characters long.
    ASSERT_EQ(read->length(), 2000);
    const QByteArray first = read->attributesAt(0).attachment->data;
    const QByteArray last = read->attributesAt(1999).attachment->data;
    EXPECT_EQ(first.size(), 1024 * 1024);
    // Equal data pointers show the first and last attachments share one buffer.
    EXPECT_EQ(first.constData(), last.constData());  // one copy in memory
}
