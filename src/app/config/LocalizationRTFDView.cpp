#include "LocalizationRTFDView.h"

#include "config/TranslationEdits.h"
#include "model/Changelog.h"
#include "model/Localization.h"
#include "platform/Logger.h"
#include "richtext/TextDocumentBridge.h"
#include "style/TabKeys.h"
#include "templates/RichTextSync.h"

#include <QEvent>
#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>

namespace tq {

namespace {
QString boolText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
} // namespace

LocalizationRTFDView::LocalizationRTFDView(std::shared_ptr<Changelog> changelog, LocalizationPtr localization,
                                           MoveToTrashAction moveToTrashAction, QWidget *parent)
    : TranslationRow(std::move(changelog), std::move(localization), std::move(moveToTrashAction), parent)
{
    build();
}

LocalizationRTFDView::~LocalizationRTFDView()
{
    // Before the editor and its document go with the row's children.
    controlClosing();
}

void LocalizationRTFDView::controlClosing()
{
    if (!m_sync)
        return;
    m_sync->flush();
    delete m_sync;
    m_sync = nullptr;
}

QString LocalizationRTFDView::editableText() const
{
    return localization() ? localization()->translationRTFD().text() : QString();
}

bool LocalizationRTFDView::isEmptyText() const
{
    return !localization() || localization()->translationRTFD().length() == 0;
}

QWidget *LocalizationRTFDView::makeDisplay()
{
    QTextDocument document;
    TextDocumentBridge::write(localization()->translationRTFD(), &document);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("translationRichText"));
    label->setTextFormat(Qt::RichText);
    label->setText(document.toHtml());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMaximumHeight(8 * label->fontMetrics().lineSpacing() + 4);
    // As tall as its width makes the wrapped text, up to the eight lines.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QWidget *LocalizationRTFDView::makeControl()
{
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("translationRichTextEditor"));
    m_editor->setAccessibleName(accessibleName());
    m_editor->setMinimumHeight(160);
    // The translation of a template: a tab can be part of it, Ctrl+Tab leaves.
    TabKeys::install(m_editor, TabKeys::Mode::TypeTab);
    m_editor->setToolTip(TabKeys::typeTabHint());
    m_editor->setAccessibleDescription(TabKeys::typeTabHint());
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_editor->installEventFilter(this);
    // The sync shows the translation and converts the typing into it at the
    // pause; the document hears of it after its own pause.
    const LocalizationPtr record = localization();
    m_sync = new RichTextSync(m_editor->document(), this);
    m_sync->bind({[record] { return record->translationRTFD(); },
                  [record](const AttributedString &text) { record->setTranslationRTFD(text); },
                  &record->objectWillChange});
    connect(m_editor, &QTextEdit::textChanged, this, [this, record] {
        if (m_sync && m_sync->hasUnsavedTyping())
            TranslationEdits::of(changelog())->edited(record, TranslationEdits::Form::RichText);
    });
    connect(m_editor, &QObject::destroyed, this, [this] { m_editor = nullptr; });
    return m_editor;
}

bool LocalizationRTFDView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        controlFocusChanged(event->type() == QEvent::FocusIn);
    return TranslationRow::eventFilter(watched, event);
}

void LocalizationRTFDView::focusChanged(bool hasFocus)
{
    Logger::global().debug(QStringLiteral("RTFD TextEditor focus changed to ") + boolText(hasFocus));
    if (!hasFocus)
        Logger::global().debug(QStringLiteral("RTFD TextEditor editing changed to ") + boolText(false));
}

void LocalizationRTFDView::logClick()
{
    Logger::global().debug(QStringLiteral("onTapGesture() RTFD TextEditor editing ") + boolText(true)
                           + QStringLiteral(" is set"));
    Logger::global().debug(QStringLiteral("onTapGesture() RTFD TextEditor focus ") + boolText(true)
                           + QStringLiteral(" is set"));
}

} // namespace tq
