#pragma once

#include "ContentType.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tq {

// What a file or folder chooser shows.
struct ChooserRequest
{
    QString title;
    QString prompt;          // the text of the confirming button
    QString message;         // a sentence above the file list
    QString nameFieldLabel;  // the label of the name field
    QString proposedName;    // the name the name field starts with
    QString startFolder;     // absolute folder to start in; empty: the user's documents
    QList<ContentType> allowedTypes; // empty: every file
};

// Asks the user for a place. The application shows dialogs; tests answer
// with places of their own.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // An existing folder, or none when the user cancelled.
    virtual std::optional<QUrl> chooseFolder(const ChooserRequest &request) = 0;
    // A file to write (it may not exist yet), or none when the user cancelled.
    virtual std::optional<QUrl> chooseSaveFile(const ChooserRequest &request) = 0;
};

} // namespace tq
