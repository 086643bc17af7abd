/*
 * Drives DialogFileChooser against real QFileDialog windows. The chooser's calls block while the
 * dialog runs its own event loop, so whenDialogOpens arms a polling timer beforehand; the timer
 * finds the visible dialog, records or changes what it shows, and then accepts or rejects it.
 * request builds the same ChooserRequest for every test, starting in a temporary folder and
 * allowing Markdown only. The tests check that the request's texts, filter and folder reach the
 * dialog, that the accepted name gains the type's extension, and that rejection gives std::nullopt
 * for both the save and the folder dialog.
 */
#include "publish/DialogFileChooser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace tq;

namespace {

// Runs `answer` on the file dialog once it is open.
void whenDialogOpens(std::function<void(QFileDialog *)> answer)
{
    // The timer has no parent and deletes itself once it has found a dialog. answer is captured by
    // value, so it stays valid after whenDialogOpens returns.
    auto *timer = new QTimer;
    // Polling is needed because the dialog appears only after the chooser call, made after this
    // one returns, has opened it.
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer]() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // A file dialog that has been created but is not yet visible is passed over until a
            // later tick.
            if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
                // Stopping comes before answer runs, so answer is called once even if it spins the
                // event loop itself.
                timer->stop();
                timer->deleteLater();
                answer(dialog);
                return;
            }
        }
    });
    timer->start();
}

ChooserRequest request(const QString &folder)
{
    ChooserRequest r;
    r.title = QStringLiteral("Publishing destination");
    r.prompt = QStringLiteral("Select");
    r.message = QStringLiteral("Select the location and name for the variant to be published.");
    r.nameFieldLabel = QStringLiteral("Changelog file name");
    r.proposedName = QStringLiteral("my_product");
    r.startFolder = folder;
    // This single type is where the expected "Markdown (*.md *.markdown)" filter and the ".md"
    // suffix in the checks below come from.
    r.allowedTypes = {ContentType::markdown()};
    return r;
}

} // namespace

TEST(DialogFileChooser, SaveDialogShowsTheRequestAndGivesTheChosenFile)
{
    QTemporaryDir dir;
    DialogFileChooser chooser;
    QStringList seen;
    whenDialogOpens([&](QFileDialog *dialog) {
        seen << dialog->windowTitle() << dialog->labelText(QFileDialog::Accept) << dialog->labelText(QFileDialog::FileName)
             << dialog->nameFilters().join(QLatin1Char('|')) << dialog->directory().absolutePath();
        bool messageShown = false;
        // Any label with exactly the request's message counts as showing it.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            messageShown = messageShown || label->text() == QStringLiteral("Select the location and name for the variant to be published.");
        seen << (messageShown ? QStringLiteral("message") : QStringLiteral("no message"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // If no field named "fileNameEdit" is found, "?" is recorded instead, which fails the
        // comparison below.
        seen << (name ? name->text() : QStringLiteral("?"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<QUrl> chosen = chooser.chooseSaveFile(request(dir.path()));
    ASSERT_TRUE(chosen);
    // The proposed name "my_product" comes back as my_product.md, placed in the start folder.
    EXPECT_EQ(chosen->toLocalFile(), QDir(dir.path()).filePath(QStringLiteral("my_product.md")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Publishing destination"), QStringLiteral("Select"),
                                 QStringLiteral("Changelog file name"), QStringLiteral("Markdown (*.md *.markdown)"),
                                 dir.path(), QStringLiteral("message"), QStringLiteral("my_product.md")}));
}

TEST(DialogFileChooser, CancelledDialogsGiveNothing)
{
    QTemporaryDir dir;
    DialogFileChooser chooser;
    whenDialogOpens([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(chooser.chooseSaveFile(request(dir.path())), std::nullopt);
    // Each chooser call needs its own whenDialogOpens, because the timer deletes itself after
    // answering one dialog.
    whenDialogOpens([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(chooser.chooseFolder(request(dir.path())), std::nullopt);

    // A folder chosen in the folder dialog.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    whenDialogOpens([&](QFileDialog *dialog) {
        // Moving into "out" and accepting without picking a file makes that folder the choice.
        dialog->setDirectory(QDir(dir.path()).filePath(QStringLiteral("out")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<QUrl> folder = chooser.chooseFolder(request(dir.path()));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->toLocalFile(), QDir(dir.path()).filePath(QStringLiteral("out")));
}
