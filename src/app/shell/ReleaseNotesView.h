#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace tq {

class ShellDocument;

// The sheet with the application's own release notes, shown over a document
// window while the document's release-notes flag is set. "Done" or any other
// way of closing it clears the flag (a view change, not an edit).
class ReleaseNotesView : public QDialog
{
    Q_OBJECT
public:
    ReleaseNotesView(ShellDocument *document, const QString &notesPath, QWidget *parent = nullptr);

    QTextBrowser *notes() const { return m_notes; }
    QPushButton *doneButton() const { return m_done; }

protected:
    void done(int result) override;

private:
    void applyColors();

    ShellDocument *m_document;
    QWidget *m_strip = nullptr;
    QTextBrowser *m_notes = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace tq
