#include "TranslationRow.h"

#include "LanguageBadge.h"

#include "model/Changelog.h"
#include "model/ChangeSignal.h"
#include "model/Localization.h"
#include "platform/Logger.h"
#include "style/SymbolIcon.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

namespace tq {

struct TranslationRow::Watch
{
    Subscription subscription;
};

TranslationRow::TranslationRow(std::shared_ptr<Changelog> changelog, LocalizationPtr localization,
                               MoveToTrashAction action, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_localization(std::move(localization)),
      m_action(std::move(action)), m_watch(std::make_unique<Watch>())
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(6);
    m_badge = new LanguageBadge(m_localization ? m_localization->locale() : QString(), this);
    m_layout->addWidget(m_badge, 0, Qt::AlignTop);

    m_trash = new QToolButton(this);
    m_trash->setObjectName(QStringLiteral("delete-translation-button"));
    m_trash->setAutoRaise(true);
    // Tab reaches it from the text control, and a click gives it the focus
    // (so that the line stays open until the click is done).
    m_trash->setFocusPolicy(Qt::StrongFocus);
    m_trash->installEventFilter(this);
    m_trash->setIconSize(QSize(16, 16));
    m_trash->setToolTip(tr("Move the entry to the trash. Press '%1' to show items in trash. Press '%2' to hide.")
                            .arg(QKeySequence(Qt::ALT | Qt::Key_Z).toString(QKeySequence::NativeText),
                                 QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Z).toString(QKeySequence::NativeText)));
    m_trash->setAccessibleName(tr("Move to Trash"));
    m_trash->setCursor(Qt::ArrowCursor);
    m_trash->hide();
    connect(m_trash, &QToolButton::clicked, this, &TranslationRow::moveToTrash);

    watchLocalization();
}

void TranslationRow::watchLocalization()
{
    m_watch->subscription = {};
    if (!m_localization)
        return;
    // The text may change elsewhere (another row of the same translation,
    // a restore): show it again once the change is made.
    QPointer<TranslationRow> self(this);
    m_watch->subscription = m_localization->objectWillChange.connect([self] {
        if (!self || self->m_rebuildQueued)
            return;
        self->m_rebuildQueued = true;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (!self)
                    return;
                self->m_rebuildQueued = false;
                if (!self->m_editing)
                    self->rebuild();
            },
            Qt::QueuedConnection);
    });
}

void TranslationRow::setLocalization(LocalizationPtr localization)
{
    if (localization == m_localization)
        return;
    // Typing so far went into the previous translation; the control that
    // wrote into it goes with the rebuilt body.
    const bool wasEditing = m_editing;
    m_editing = false;
    m_localization = std::move(localization);
    watchLocalization();
    m_badge->setCode(m_localization ? m_localization->locale() : QString());
    if (wasEditing || !reshowBody())
        rebuild();
    if (wasEditing)
        emit editingChanged(false);
}

bool TranslationRow::reshowBody()
{
    // Shown, not edited, before and after: a body of the same kind (the
    // empty note, or a display that takes the new text) serves as it is.
    if (!m_body || m_control)
        return false;
    const bool empty = isEmptyText();
    if (empty != (m_clickSymbol != nullptr))
        return false;
    if (!empty && !updateDisplay(m_body))
        return false;
    setAccessibleName(tr("%1 translation").arg(m_badge->accessibleName()));
    return true;
}

TranslationRow::~TranslationRow() = default;

void TranslationRow::build()
{
    rebuild();
    m_layout->addWidget(m_trash, 0, Qt::AlignTop);
    updateIcons();
}

void TranslationRow::startEditing()
{
    if (m_editing) {
        if (m_control)
            m_control->setFocus(Qt::MouseFocusReason);
        return;
    }
    logClick();
    setEditing(true);
    if (m_control)
        m_control->setFocus(Qt::MouseFocusReason);
}

void TranslationRow::controlFocusChanged(bool hasFocus)
{
    focusChanged(hasFocus);
    if (!hasFocus)
        closeUnlessFocused();
}

bool TranslationRow::holdsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && m_control && (focus == m_control || focus == m_trash || m_control->isAncestorOf(focus));
}

void TranslationRow::closeUnlessFocused()
{
    // On the next turn of the event loop: the focus may be leaving because
    // the window is being torn down, when no widget may be made; or it may be
    // passing between the text control and the trash button.
    QPointer<TranslationRow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_control && !self->holdsFocus())
                self->setEditing(false);
        },
        Qt::QueuedConnection);
}

bool TranslationRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_trash && event->type() == QEvent::FocusOut)
        closeUnlessFocused();
    return QWidget::eventFilter(watched, event);
}

void TranslationRow::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    rebuild();
    emit editingChanged(editing);
}

void TranslationRow::rebuild()
{
    if (m_body) {
        if (m_control)
            controlClosing();
        // The old body may be the very control whose focus event is being
        // handled: hide it now, delete it later.
        m_body->hide();
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
        m_body = nullptr;
        m_control = nullptr;
        m_clickSymbol = nullptr;
    }
    m_badge->setMuted(m_editing);
    m_trash->setVisible(m_editing);
    setCursor(m_editing ? Qt::ArrowCursor : Qt::PointingHandCursor);

    if (m_editing) {
        m_control = makeControl();
        m_body = m_control;
        // Tab goes from where the row stood to the text control and on to
        // the trash button (a control made now would come last).
        QWidget::setTabOrder(this, m_control);
        QWidget::setTabOrder(m_control, m_trash);
    } else if (isEmptyText()) {
        auto *empty = new QWidget(this);
        auto *row = new QHBoxLayout(empty);
        row->setContentsMargins(0, 0, 0, 0);
        auto *note = new QLabel(tr("Not translated. Click to edit."), empty);
        note->setObjectName(QStringLiteral("notTranslated"));
        m_clickSymbol = new QLabel(empty);
        m_clickSymbol->setAccessibleName(tr("Click to edit"));
        row->addWidget(note);
        row->addStretch(1);
        row->addWidget(m_clickSymbol);
        m_body = empty;
    } else {
        m_body = makeDisplay();
        m_body->setToolTip(tr("👆 Click to edit"));
    }
    setFocusPolicy(m_editing ? Qt::NoFocus : Qt::StrongFocus);
    m_layout->insertWidget(1, m_body, 1);
    m_body->show();
    updateIcons();
    setAccessibleName(tr("%1 translation").arg(m_badge->accessibleName()));
}

void TranslationRow::moveToTrash()
{
    const LocalizationPtr localization = m_localization;
    const std::shared_ptr<Changelog> changelog = m_changelog;
    // The action may remove this row (its list is redrawn): nothing of the
    // row is used after it.
    if (m_action)
        m_action(localization);
    if (logsTrash())
        Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    if (changelog)
        emit changelog->contentChanged();
}

void TranslationRow::mousePressEvent(QMouseEvent *event)
{
    if (!m_editing && event->button() == Qt::LeftButton) {
        startEditing();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TranslationRow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (!m_editing && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        startEditing();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TranslationRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void TranslationRow::updateIcons()
{
    const QColor color = palette().color(QPalette::ButtonText);
    m_trash->setIcon(SymbolIcon::icon(QStringLiteral("trash"), color));
    if (m_clickSymbol)
        m_clickSymbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("cursorarrow.click"), color, QSize(16, 16),
                                                    devicePixelRatioF()));
}

} // namespace tq
