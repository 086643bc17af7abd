#include "PreviewRtfView.h"

#include "model/Changelog.h"
#include "model/Template.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"
#include "render/PreviewGenerator.h"
#include "richtext/TextDocumentBridge.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <QVBoxLayout>

namespace tq {

namespace {

double luminance(const QColor &color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text colours chosen for white paper can vanish on a dark window. Like a
// word processor in a dark appearance, the preview then shows such a colour
// with its lightness turned over (navy becomes light blue, dark grey light
// grey); the filled document itself is not changed.
void adaptColorsToDarkBackground(QTextDocument *document, const QColor &background, const QColor &fallback)
{
    constexpr double kMinimumContrast = 3.0;
    struct Change
    {
        int position;
        int length;
        QColor color;
    };
    QList<Change> changes;
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            const QColor color = format.foreground().color();
            if (!color.isValid() || contrast(color, background) >= kMinimumContrast)
                continue;
            QColor turned = QColor::fromHslF(color.hslHueF(), color.hslSaturationF(), 1.0 - color.lightnessF(), color.alphaF());
            if (contrast(turned, background) < kMinimumContrast)
                turned = fallback;
            changes.append({fragment.position(), fragment.length(), turned});
        }
    }
    // One edit, so that the document is laid out once rather than per change.
    cursor.beginEditBlock();
    for (const Change &change : changes) {
        QTextCharFormat adapted;
        adapted.setForeground(change.color);
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(adapted);
    }
    cursor.endEditBlock();
}

} // namespace

PreviewRtfView::PreviewRtfView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, QWidget *parent,
                               double delaySeconds)
    : PreviewPane(std::move(changelog), std::move(templ), delaySeconds, parent), m_text(new QTextBrowser(this))
{
    m_text->setReadOnly(true);
    m_text->setAccessibleName(tr("Rich text preview"));
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->document()->setDocumentMargin(2);
    m_text->viewport()->installEventFilter(this);
    setShowsIndicators(false);
    applyBackground();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addSpacing(40);
    layout->addWidget(m_text, 1);

    showText(initialRichText(*previewTemplate()));
}

QString PreviewRtfView::previewPlainText() const { return m_text->toPlainText(); }

void PreviewRtfView::setShowsIndicators(bool shows)
{
    m_showsIndicators = shows;
    m_text->setVerticalScrollBarPolicy(shows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(shows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void PreviewRtfView::onAppear()
{
    Logger::previews().debug(QStringLiteral("PreviewView onAppear RTF"));
    schedule([this] {
        Logger::global().debug(QStringLiteral("PreviewView RTF onAppear task startet"));
        regenerate();
    });
}

void PreviewRtfView::onChangeSignal()
{
    // The white-paper switch sends a change; follow it at once.
    const bool white = UserDefaults::standard().templateEditorAndPreviewBackgroundWhite();
    if (white != m_white) {
        applyBackground();
        showText(AttributedString(m_shown));
    }
    schedule([this] {
        regenerate();
        Logger::previews().debug(QStringLiteral("📶 Rich Text Preview, receive changelog objectWillChange 1 sec"));
    });
}

void PreviewRtfView::regenerate()
{
    PreviewGenerator::updatePreviewContentRTFD(*changelog(), QStringLiteral("Rich Text"), *previewTemplate());
    showText(previewTemplate()->previewContentRTFD());
    emit previewUpdated();
}

void PreviewRtfView::showText(const AttributedString &text)
{
    const int scroll = m_text->verticalScrollBar()->value();
    m_shown = text;
    TextDocumentBridge::write(text, m_text->document());
    m_text->document()->setDocumentMargin(2);
    const QColor background = palette().color(QPalette::Window);
    if (!UserDefaults::standard().templateEditorAndPreviewBackgroundWhite() && background.lightnessF() < 0.5)
        adaptColorsToDarkBackground(m_text->document(), background, palette().color(QPalette::WindowText));
    m_text->verticalScrollBar()->setValue(scroll);
}

void PreviewRtfView::applyBackground()
{
    // White paper with black text, or the window's own background with its
    // text colour for text that sets none.
    const bool white = UserDefaults::standard().templateEditorAndPreviewBackgroundWhite();
    m_white = white;
    QPalette palette = this->palette();
    if (white) {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        m_text->viewport()->setAutoFillBackground(true);
    } else {
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
        m_text->viewport()->setAutoFillBackground(false);
    }
    m_text->setPalette(palette);
}

void PreviewRtfView::changeEvent(QEvent *event)
{
    PreviewPane::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyBackground();
        showText(AttributedString(m_shown));
    }
}

bool PreviewRtfView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressPosition = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
            if ((position - m_pressPosition).manhattanLength() < 4 && !m_text->textCursor().hasSelection())
                setShowsIndicators(!m_showsIndicators);
        }
    }
    return PreviewPane::eventFilter(watched, event);
}

} // namespace tq
