#pragma once

#include "publish/FileChooser.h"

#include <QList>

namespace tq::test {

// Answers choosers with places set by the test and keeps the requests.
class FakeFileChooser : public FileChooser
{
public:
    std::optional<QUrl> folder;   // none: the user cancels
    std::optional<QUrl> saveFile; // none: the user cancels
    QList<ChooserRequest> folderRequests;
    QList<ChooserRequest> saveRequests;

    std::optional<QUrl> chooseFolder(const ChooserRequest &request) override
    {
        folderRequests.append(request);
        return folder;
    }
    std::optional<QUrl> chooseSaveFile(const ChooserRequest &request) override
    {
        saveRequests.append(request);
        return saveFile;
    }
};

} // namespace tq::test
