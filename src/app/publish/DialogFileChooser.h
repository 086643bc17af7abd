#pragma once

#include "publish/FileChooser.h"

#include <QPointer>

class QWidget;

namespace tq {

// The application's file and folder choosers: modal Qt file dialogs over the
// given window. When a dialog closes, chosen or cancelled, that window is
// made active again; the focus it had comes back with it. A popup of the
// dialog still open then (the name field's completion list, when Return
// confirms a typed name) closes with it.
class DialogFileChooser : public FileChooser
{
public:
    explicit DialogFileChooser(QWidget *parent = nullptr) : m_parent(parent) {}

    std::optional<QUrl> chooseFolder(const ChooserRequest &request) override;
    std::optional<QUrl> chooseSaveFile(const ChooserRequest &request) override;

    void setParent(QWidget *parent) { m_parent = parent; }

private:
    QPointer<QWidget> m_parent;
};

} // namespace tq
