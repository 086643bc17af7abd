#include "DialogFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>

namespace tq {

namespace {

// A dialog set up from a request: title, button text, name label, the
// message above the list and the folder to start in.
void prepare(QFileDialog &dialog, const ChooserRequest &request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.nameFieldLabel.isEmpty())
        dialog.setLabelText(QFileDialog::FileName, request.nameFieldLabel);
    QString folder = request.startFolder;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    dialog.setDirectory(folder);
    if (!request.message.isEmpty()) {
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *message = new QLabel(request.message, &dialog);
            message->setWordWrap(true);
            // Above everything else: shift the dialog's rows down by one.
            QList<std::tuple<QLayoutItem *, int, int, int, int>> items;
            while (grid->count() > 0) {
                int row, column, rowSpan, columnSpan;
                grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
                items.append({grid->takeAt(0), row, column, rowSpan, columnSpan});
            }
            grid->addWidget(message, 0, 0, 1, -1);
            for (const auto &[item, row, column, rowSpan, columnSpan] : items)
                grid->addItem(item, row + 1, column, rowSpan, columnSpan);
        }
    }
    dialog.setSizeGripEnabled(true);
}

// Closes the popups still open over a dialog that has just closed, such as
// the completion list of its name field when Return confirmed a typed name.
// While a popup is open, the application disregards the window manager's
// activation of the window below, and it is not sent again: that window
// would then show active with no control taking the keyboard.
void closePopupsLeftOpen()
{
    QWidget *closed = nullptr;
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (popup == closed)
            return;
        popup->close();
        closed = popup;
    }
}

// Runs the dialog and gives the window that opened it the keyboard back once
// it closes, chosen or cancelled: some platforms leave that to the window
// manager, which may activate another window or none, and what the caller
// does next runs in that window.
int run(QFileDialog &dialog)
{
    const QPointer<QWidget> opener = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    // Before any event of the window system is handled after the dialog hid.
    QObject::connect(&dialog, &QDialog::finished, &dialog, &closePopupsLeftOpen);
    const int result = dialog.exec();
    if (opener && opener->isVisible())
        opener->activateWindow();
    return result;
}

} // namespace

std::optional<QUrl> DialogFileChooser::chooseFolder(const ChooserRequest &request)
{
    QFileDialog dialog(m_parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The field names the folder; the file that goes into it is proposed
    // below the message.
    ChooserRequest folderRequest = request;
    folderRequest.nameFieldLabel = QFileDialog::tr("Folder:");
    if (!request.proposedName.isEmpty()) {
        const QString label = request.nameFieldLabel.isEmpty() ? QFileDialog::tr("File name:") : request.nameFieldLabel;
        folderRequest.message += (folderRequest.message.isEmpty() ? QString() : QStringLiteral("\n")) + label
                                 + QStringLiteral(": ") + request.proposedName;
    }
    prepare(dialog, folderRequest);
    if (run(dialog) != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().first();
}

std::optional<QUrl> DialogFileChooser::chooseSaveFile(const ChooserRequest &request)
{
    QFileDialog dialog(m_parent);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    prepare(dialog, request);

    QStringList filters;
    for (const ContentType &type : request.allowedTypes)
        filters.append(type.nameFilter());
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(request.allowedTypes.first().preferredExtension());
        // Choosing another type gives the name that type's extension.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request, filters](const QString &filter) {
            const qsizetype index = filters.indexOf(filter);
            if (index < 0)
                return;
            const ContentType &type = request.allowedTypes.at(index);
            dialog.setDefaultSuffix(type.preferredExtension());
            auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!field)
                return;
            QString name = field->text();
            for (const ContentType &other : request.allowedTypes) {
                for (const QString &ext : other.extensions()) {
                    if (name.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive)) {
                        name.chop(ext.size() + 1);
                        break;
                    }
                }
            }
            if (!name.isEmpty())
                field->setText(type.fileName(name));
        });
    }
    const QString proposed = request.allowedTypes.isEmpty()
                                 ? request.proposedName
                                 : request.allowedTypes.first().fileName(request.proposedName);
    dialog.selectFile(proposed);
    if (run(dialog) != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().first();
}

} // namespace tq
