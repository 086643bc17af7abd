#include "RichTextFormatBar.h"

#include "style/Appearance.h"
#include "style/SymbolIcon.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

namespace tq {

namespace {

// A letter over a bar of a colour: the face of the two colour buttons.
QIcon colorIcon(const QString &letter, const QColor &bar, const QColor &ink, bool filled)
{
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        painter.setBrush(bar.isValid() ? bar : QColor(Qt::transparent));
        painter.setPen(ink);
        painter.drawRoundedRect(QRectF(2.5, 1.5, 15, 13), 2, 2);
    }
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(0, 0, 20, 15), Qt::AlignCenter, letter);
    painter.fillRect(QRectF(2, 16, 16, 3), bar.isValid() ? bar : ink);
    return QIcon(pixmap);
}

} // namespace

RichTextFormatBar::RichTextFormatBar(QTextEdit *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("formatBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("fontFamily"));
    m_font->setAccessibleName(tr("Font"));
    m_font->setToolTip(tr("Font"));
    m_font->setMaximumWidth(200);
    layout->addWidget(m_font);

    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("fontSize"));
    m_size->setEditable(true);
    m_size->setAccessibleName(tr("Font size"));
    m_size->setToolTip(tr("Font size"));
    for (int size : QFontDatabase::standardSizes())
        m_size->addItem(QString::number(size));
    m_size->setMaximumWidth(70);
    layout->addWidget(m_size);

    m_bold = makeButton(QStringLiteral("bold"), tr("Bold"));
    m_italic = makeButton(QStringLiteral("italic"), tr("Italic"));
    m_underline = makeButton(QStringLiteral("underline"), tr("Underline"));
    for (QToolButton *button : {m_bold, m_italic, m_underline}) {
        button->setCheckable(true);
        layout->addWidget(button);
    }
    QFont face = m_bold->font();
    face.setBold(true);
    m_bold->setFont(face);
    m_bold->setText(QStringLiteral("B"));
    face = m_italic->font();
    face.setItalic(true);
    m_italic->setFont(face);
    m_italic->setText(QStringLiteral("I"));
    face = m_underline->font();
    face.setUnderline(true);
    m_underline->setFont(face);
    m_underline->setText(QStringLiteral("U"));

    m_textColor = makeButton(QStringLiteral("textColor"), tr("Text colour"));
    m_backColor = makeButton(QStringLiteral("backgroundColor"), tr("Background colour"));
    layout->addWidget(m_textColor);
    layout->addWidget(m_backColor);

    m_alignGroup = new QButtonGroup(this);
    const struct {
        Qt::Alignment alignment;
        const char *symbol;
        const char *tip;
    } alignments[] = {
        {Qt::AlignLeft | Qt::AlignAbsolute, "text.alignleft", QT_TR_NOOP("Align left")},
        {Qt::AlignHCenter, "text.aligncenter", QT_TR_NOOP("Centre")},
        {Qt::AlignRight | Qt::AlignAbsolute, "text.alignright", QT_TR_NOOP("Align right")},
        {Qt::AlignJustify, "text.justify", QT_TR_NOOP("Justify")},
    };
    for (const auto &entry : alignments) {
        QToolButton *button = makeButton(QString::fromLatin1(entry.symbol), tr(entry.tip));
        button->setCheckable(true);
        button->setProperty("tqSymbol", QString::fromLatin1(entry.symbol));
        m_alignGroup->addButton(button);
        m_align.append({entry.alignment, button});
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, alignment = entry.alignment]() {
            if (m_editor)
                m_editor->setAlignment(alignment);
        });
    }
    layout->addStretch(1);

    connect(m_font, &QFontComboBox::textActivated, this, [this](const QString &family) {
        QTextCharFormat format;
        format.setFontFamilies({family});
        merge(format, m_font);
    });
    connect(m_size, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (!ok || size <= 0 || size > 400)
            return;
        QTextCharFormat format;
        format.setFontPointSize(size);
        merge(format, m_size);
    });
    connect(m_bold, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        merge(format, m_bold);
    });
    connect(m_italic, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        merge(format, m_italic);
    });
    connect(m_underline, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        merge(format, m_underline);
    });
    connect(m_textColor, &QToolButton::clicked, this, [this]() {
        const QColor color = QColorDialog::getColor(m_currentText.isValid() ? m_currentText : QColor(Qt::black),
                                                    this, tr("Text colour"));
        if (color.isValid())
            applyTextColor(color);
    });
    connect(m_backColor, &QToolButton::clicked, this, [this]() {
        const QColor color = QColorDialog::getColor(m_currentBack.isValid() ? m_currentBack : QColor(Qt::white),
                                                    this, tr("Background colour"),
                                                    QColorDialog::ShowAlphaChannel);
        if (color.isValid())
            applyBackgroundColor(color);
    });

    if (m_editor) {
        connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &RichTextFormatBar::showFormatAtCursor);
        connect(m_editor, &QTextEdit::cursorPositionChanged, this, &RichTextFormatBar::showFormatAtCursor);
    }
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &RichTextFormatBar::updateIcons);
    showFormatAtCursor();
}

QToolButton *RichTextFormatBar::makeButton(const QString &name, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QToolButton *RichTextFormatBar::alignmentButton(Qt::Alignment alignment) const
{
    for (const auto &[value, button] : m_align) {
        if (value == alignment)
            return button;
    }
    return nullptr;
}

void RichTextFormatBar::applyTextColor(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    merge(format, m_textColor);
}

void RichTextFormatBar::applyBackgroundColor(const QColor &color)
{
    QTextCharFormat format;
    if (color.alpha() == 0)
        format.setBackground(Qt::NoBrush);
    else
        format.setBackground(color);
    merge(format, m_backColor);
}

void RichTextFormatBar::merge(const QTextCharFormat &format, QWidget *source)
{
    if (!m_editor || m_updating)
        return;
    QTextCursor cursor = m_editor->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    m_editor->mergeCurrentCharFormat(format);
    // A choice made with one of the bar's controls gives the text back the
    // keyboard; a field the focus has left (Tab moved on) lets it go.
    if (QWidget *focus = QApplication::focusWidget(); source && focus && (focus == source || source->isAncestorOf(focus)))
        m_editor->setFocus();
    showFormatAtCursor();
}

void RichTextFormatBar::showFormatAtCursor()
{
    if (!m_editor)
        return;
    m_updating = true;
    const QTextCharFormat format = m_editor->currentCharFormat();
    const QFont font = format.font();
    const QStringList families = format.fontFamilies().toStringList();
    m_font->setCurrentFont(QFont(families.isEmpty() ? font.family() : families.first()));
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : font.pointSizeF();
    // The list's own entry when there is one: the field then leaves its
    // text as it is when the focus passes through, rather than choosing it.
    const QString sizeText = QString::number(size > 0 ? size : 12.0);
    if (const int index = m_size->findText(sizeText); index >= 0)
        m_size->setCurrentIndex(index);
    else
        m_size->setEditText(sizeText);
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
    m_currentText = format.foreground().style() == Qt::NoBrush ? QColor() : format.foreground().color();
    m_currentBack = format.background().style() == Qt::NoBrush ? QColor() : format.background().color();
    // The colour buttons show their colour only as a picture: a screen
    // reader reads it from their description.
    m_textColor->setAccessibleDescription(m_currentText.isValid() ? m_currentText.name() : tr("Automatic"));
    m_backColor->setAccessibleDescription(!m_currentBack.isValid()       ? tr("None")
                                          : m_currentBack.alpha() < 255 ? m_currentBack.name(QColor::HexArgb)
                                                                        : m_currentBack.name());
    const Qt::Alignment alignment = m_editor->alignment();
    for (const auto &[value, button] : m_align) {
        const bool matches = (alignment & Qt::AlignHorizontal_Mask) == (value & Qt::AlignHorizontal_Mask)
                             || ((value & Qt::AlignLeft) && (alignment & Qt::AlignLeading));
        button->setChecked(matches);
    }
    m_updating = false;
    updateIcons();
}

void RichTextFormatBar::updateIcons()
{
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    m_textColor->setIcon(colorIcon(QStringLiteral("A"), m_currentText.isValid() ? m_currentText : ink, ink, false));
    m_backColor->setIcon(colorIcon(QStringLiteral("A"), m_currentBack, ink, true));
    for (const auto &[value, button] : m_align)
        button->setIcon(SymbolIcon::icon(button->property("tqSymbol").toString(), ink));
}

} // namespace tq
