#include "TQChangeTextEditor.h"

#include "ReleaseStyle.h"

#include "model/Change.h"
#include "platform/Logger.h"
#include "releases/EditPause.h"
#include "releases/ReleaseEdits.h"
#include "style/Appearance.h"
#include "style/TabKeys.h"
#include "style/ColorRegistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QTextBlock>

#include <algorithm>

namespace tq {

namespace {

// A word-wrapped label that remembers its heights for the widths asked: a
// layout asks many times while it settles, and each answer would wrap the
// whole text again. A text taller than the label's greatest height shows its
// first lines from the top and ends in "…", instead of losing its first and
// last lines to the centring.
class WrappedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // What the label shows in its current size.
    QString shownText() const
    {
        const QString full = text();
        const QRect area = contentsRect();
        if (full != m_elidedFrom || area.size() != m_elidedSize) {
            m_elidedFrom = full;
            m_elidedSize = area.size();
            m_elided = fits(full, area) ? full : elide(full, area);
        }
        return m_elided;
    }

    int heightForWidth(int width) const override
    {
        const QString shown = text();
        if (shown != m_measured) {
            m_measured = shown;
            m_heights.clear();
        }
        if (const auto found = m_heights.constFind(width); found != m_heights.cend())
            return *found;
        const int height = QLabel::heightForWidth(width);
        if (m_heights.size() >= 16)
            m_heights.clear();
        m_heights.insert(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_heights.clear();
            m_elidedFrom.clear();
        }
        QLabel::changeEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        const QString shown = shownText();
        if (shown == text()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, palette(),
                              isEnabled(), shown, foregroundRole());
    }

private:
    bool fits(const QString &shown, const QRect &area) const
    {
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, std::max(1, area.width()), 1 << 20),
                                                        Qt::AlignLeft | Qt::TextWordWrap, shown);
        return needed.height() <= area.height();
    }

    // The longest beginning of `full` that fits with "…" after it.
    QString elide(const QString &full, const QRect &area) const
    {
        const QString ellipsis = QStringLiteral("…");
        qsizetype low = 0;
        qsizetype high = full.size();
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (fits(full.left(middle).trimmed() + ellipsis, area))
                low = middle;
            else
                high = middle - 1;
        }
        return full.left(low).trimmed() + ellipsis;
    }

    mutable QString m_measured;
    mutable QHash<int, int> m_heights;
    mutable QString m_elidedFrom;
    mutable QSize m_elidedSize;
    mutable QString m_elided;
};

QFont textFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

} // namespace

TQChangeTextEditor::TQChangeTextEditor(std::shared_ptr<Changelog> changelog, ChangePtr change, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_change(std::move(change))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_display = new WrappedLabel(this);
    m_display->setObjectName(QStringLiteral("changeText"));
    m_display->setWordWrap(true);
    m_display->setTextFormat(Qt::PlainText);
    m_display->setFont(textFont(font()));
    m_display->setContentsMargins(2, 2, 2, 2);
    m_display->setMinimumHeight(24);
    m_display->setMaximumHeight(120);
    m_display->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The shown text takes the keyboard focus through this widget: a label
    // that takes the focus itself lays its text out as a whole document,
    // many times more work for every row.
    setFocusPolicy(Qt::StrongFocus);
    m_display->setCursor(Qt::IBeamCursor);
    m_display->installEventFilter(this);
    m_layout->addWidget(m_display);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    refresh();
}

QString TQChangeTextEditor::editableText() const { return m_change ? m_change->content() : QString(); }

QString TQChangeTextEditor::shownText() const { return static_cast<const WrappedLabel *>(m_display)->shownText(); }

void TQChangeTextEditor::refresh()
{
    const QString text = m_change->content();
    if (m_editing) {
        if (m_editor->toPlainText() != text)
            m_editor->setPlainText(text);
    }
    m_display->setText(text.isEmpty() ? QStringLiteral("No release change content") : text);
    // Named as the editor that opens: an empty text reads as empty, not as
    // the words shown in its place.
    m_display->setAccessibleName(tr("Change text"));
    setAccessibleName(m_display->accessibleName());
    applyColors();
}

void TQChangeTextEditor::setChange(ChangePtr change)
{
    if (change == m_change)
        return;
    if (m_editing) {
        // Everything typed so far is already in the previous change.
        m_editing = false;
        m_editor->hide();
        m_display->show();
        setFocusPolicy(Qt::StrongFocus);
    }
    m_change = std::move(change);
    refresh();
}

void TQChangeTextEditor::startEditing()
{
    if (m_editing)
        return;
    Logger::global().debug(QStringLiteral("Set Focus on ChangeText"));
    if (!m_editor) {
        // Made on first use: most rows are only ever read.
        m_editor = new QPlainTextEdit(this);
        m_editor->setObjectName(QStringLiteral("changeTextEditor"));
        m_editor->setAccessibleName(tr("Change text"));
        m_editor->setFont(textFont(font()));
        m_editor->setFrameShape(QFrame::NoFrame);
        TabKeys::install(m_editor, TabKeys::Mode::MoveFocus);
        m_editor->installEventFilter(this);
        connect(m_editor, &QPlainTextEdit::textChanged, this, &TQChangeTextEditor::typed);
        m_editor->hide();
        m_layout->addWidget(m_editor);
        // Made on demand, it would join the end of the window's Tab order:
        // Tab from it goes on to the row's next control instead.
        QWidget::setTabOrder(this, m_editor);
    }
    m_editing = true;
    {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(m_change->content());
    }
    m_editor->moveCursor(QTextCursor::End);
    applyColors();
    fitEditorHeight();
    // Only the shown one counts for the row's height.
    m_display->hide();
    setFocusPolicy(Qt::NoFocus);
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
}

void TQChangeTextEditor::stopEditing()
{
    if (!m_editing)
        return;
    Logger::global().debug(QStringLiteral("Set editing to false"));
    m_editing = false;
    refresh();
    m_editor->hide();
    m_display->show();
    setFocusPolicy(Qt::StrongFocus);
}

void TQChangeTextEditor::typed()
{
    if (!m_editing)
        return;
    const QString text = m_editor->toPlainText();
    if (text == m_change->content())
        return;
    ReleaseEdits::setChangeText(m_change, text);
    EditPause::of(*m_changelog)->textChanged(m_change->id().toString(), QStringLiteral("Change content changed."));
    fitEditorHeight();
}

void TQChangeTextEditor::fitEditorHeight()
{
    // As high as the wrapped text plus one line, between 24 and 400 points.
    const QFontMetrics metrics(m_editor->font());
    const int width = std::max(80, m_editor->viewport()->width() - 8);
    const QString text = m_editor->toPlainText().isEmpty() ? QStringLiteral("x") : m_editor->toPlainText();
    const int textHeight = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
    const int height = std::clamp(textHeight + metrics.lineSpacing() + 12, 24, 400);
    if (m_editor->height() != height || m_editor->minimumHeight() != height) {
        m_editor->setFixedHeight(height);
        updateGeometry();
    }
}

bool TQChangeTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_display) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            startEditing();
            return true;
        }
    } else if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            Logger::global().debug(QStringLiteral("LocalizationView TextField focus removed"));
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // A menu or another window taking the focus for a moment does not end editing.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                stopEditing();
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            stopEditing();
            setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TQChangeTextEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (!m_editing && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        startEditing();
        return;
    }
    // Typing on the shown text starts editing with what was typed.
    const QString typed = event->text();
    if (!m_editing && !typed.isEmpty() && typed.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        startEditing();
        QCoreApplication::sendEvent(m_editor, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TQChangeTextEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void TQChangeTextEditor::applyColors()
{
    const bool empty = m_change->content().isEmpty();
    const QColor red = ReleaseStyle::textOn(QStringLiteral("OV_Red"), palette().color(QPalette::Window));
    ReleaseStyle::setTextColor(m_display, empty ? red : palette().color(QPalette::WindowText));
    if (!m_editor)
        return;
    const bool dark = Appearance::instance().scheme() == ColorScheme::Dark;
    const QColor back = ColorRegistry::color(dark ? QStringLiteral("OV_Pale") : QStringLiteral("OV_Navy"));
    const QColor text = ReleaseStyle::textOn(dark ? QStringLiteral("OV_Navy") : QStringLiteral("OV_Pale"), back);
    const QColor caret = ReleaseStyle::textOn(dark ? QStringLiteral("OV_Navy") : QStringLiteral("OV_Gold"), back);
    const QString sheet = QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 4px; padding: 2px;"
                                         " selection-background-color: %3; selection-color: %1; }")
                              .arg(back.name(), text.name(), caret.name());
    // Setting a style sheet polishes the editor again, even the same one:
    // not at every keystroke.
    if (m_editor->styleSheet() != sheet)
        m_editor->setStyleSheet(sheet);
}

} // namespace tq
