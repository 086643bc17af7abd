#include "GrowingTextField.h"

#include "style/Appearance.h"
#include "style/TabKeys.h"
#include "style/TQTextFieldStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>

namespace tq {

GrowingTextField::GrowingTextField(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    TabKeys::install(this, TabKeys::Mode::MoveFocus);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(2);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        updateHeight();
        if (!m_settingText)
            emit textEdited(toPlainText());
    });
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &GrowingTextField::updateColors);
    updateColors();
    updateHeight();
}

void GrowingTextField::setText(const QString &text)
{
    if (text == toPlainText())
        return;
    m_settingText = true;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    m_settingText = false;
}

void GrowingTextField::setMaximumLines(int lines)
{
    m_maximumLines = qMax(1, lines);
    updateHeight();
}

void GrowingTextField::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    updateColors();
}

QSize GrowingTextField::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), height()};
}

QSize GrowingTextField::minimumSizeHint() const
{
    return {60, heightForLines(1)};
}

void GrowingTextField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_returnEndsEditing && !(event->modifiers() & Qt::ShiftModifier)) {
        emit editingFinished();
        clearFocus();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        clearFocus();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextField::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    setEditing(true);
    emit focusChanged(true);
}

void GrowingTextField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    setEditing(false);
    emit focusChanged(false);
}

void GrowingTextField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateHeight();
}

void GrowingTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateHeight();
}

void GrowingTextField::updateColors()
{
    QPalette palette = this->palette();
    const QColor editing = TQTextFieldStyle::editingTextColor(m_editing, Appearance::instance().scheme());
    palette.setColor(QPalette::Text, editing.isValid() ? editing : QApplication::palette().color(QPalette::Text));
    palette.setColor(QPalette::PlaceholderText, QApplication::palette().color(QPalette::PlaceholderText));
    // A plain field: the window shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
}

int GrowingTextField::heightForLines(int lines) const
{
    // The viewport's own margins and the first line's offset need a few
    // pixels beyond the lines themselves, or a scroll bar shows too early.
    const int margins = contentsMargins().top() + contentsMargins().bottom() + viewportMargins().top()
                        + viewportMargins().bottom();
    return lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + margins + 6;
}

void GrowingTextField::updateHeight()
{
    // Visual lines of the wrapped text, at least one, at most the maximum.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = qBound(1, lines, m_maximumLines);
    const int wanted = heightForLines(lines);
    if (height() != wanted || minimumHeight() != wanted) {
        setFixedHeight(wanted);
        updateGeometry();
    }
}

} // namespace tq
