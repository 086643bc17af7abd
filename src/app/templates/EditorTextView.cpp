#include "EditorTextView.h"

#include "style/Appearance.h"
#include "style/TabKeys.h"

#include <QApplication>

namespace tq {

EditorTextView::EditorTextView(QWidget *parent) : QTextEdit(parent), m_sync(new RichTextSync(document(), this))
{
    setObjectName(QStringLiteral("richTextEditor"));
    setAccessibleName(tr("Rich text"));
    setAcceptRichText(true);
    setFrameShape(QFrame::NoFrame);
    // A tab can be part of a template; Ctrl+Tab leaves.
    TabKeys::install(this, TabKeys::Mode::TypeTab);
    setToolTip(TabKeys::typeTabHint());
    setAccessibleDescription(TabKeys::typeTabHint());
    applyBackground();
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &EditorTextView::applyBackground);
}

void EditorTextView::setWhiteBackground(bool white)
{
    if (m_white == white)
        return;
    m_white = white;
    applyBackground();
}

void EditorTextView::applyBackground()
{
    QPalette p = palette();
    if (m_white) {
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
    } else {
        const QPalette app = QApplication::palette();
        p.setColor(QPalette::Base, app.color(QPalette::Window));
        p.setColor(QPalette::Text, app.color(QPalette::WindowText));
    }
    setPalette(p);
}

void EditorTextView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void EditorTextView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Leaving the editor writes what was typed at once.
    m_sync->flush();
    emit focusChanged(false);
}

} // namespace tq
