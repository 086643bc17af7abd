#include "DialogFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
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

} // namespace

std::optional<QUrl> DialogFileChooser::chooseFolder(const ChooserRequest &request)
{
    QFileDialog dialog(m_parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepare(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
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
    }
    const QString proposed = request.allowedTypes.isEmpty()
                                 ? request.proposedName
                                 : request.allowedTypes.first().fileName(request.proposedName);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().first();
}

} // namespace tq
