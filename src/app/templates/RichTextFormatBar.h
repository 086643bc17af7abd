#pragma once

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace tq {

// The formatting toolbar of a rich-text editor: font family and size, bold,
// italic, underline, text and background colour, and paragraph alignment.
// It shows the styling at the cursor and applies its controls to the
// selection (or to what is typed next).
class RichTextFormatBar : public QWidget
{
    Q_OBJECT
public:
    explicit RichTextFormatBar(QTextEdit *editor, QWidget *parent = nullptr);

    QFontComboBox *fontBox() const { return m_font; }
    QComboBox *sizeBox() const { return m_size; }
    QToolButton *boldButton() const { return m_bold; }
    QToolButton *italicButton() const { return m_italic; }
    QToolButton *underlineButton() const { return m_underline; }
    QToolButton *textColorButton() const { return m_textColor; }
    QToolButton *backgroundColorButton() const { return m_backColor; }
    QToolButton *alignmentButton(Qt::Alignment alignment) const;

    // Applies a colour as the colour buttons do after the colour dialog.
    void applyTextColor(const QColor &color);
    void applyBackgroundColor(const QColor &color);

private:
    // Applies `format` to the selection and to what is typed next; the text
    // gets the keyboard back when `source`, the control that chose it, has it.
    void merge(const QTextCharFormat &format, QWidget *source);
    void showFormatAtCursor();
    void updateIcons();
    QToolButton *makeButton(const QString &name, const QString &tip);

    QPointer<QTextEdit> m_editor;
    QFontComboBox *m_font;
    QComboBox *m_size;
    QToolButton *m_bold;
    QToolButton *m_italic;
    QToolButton *m_underline;
    QToolButton *m_textColor;
    QToolButton *m_backColor;
    QButtonGroup *m_alignGroup;
    QList<QPair<Qt::Alignment, QToolButton *>> m_align;
    QColor m_currentText;
    QColor m_currentBack;
    bool m_updating = false;
};

} // namespace tq
