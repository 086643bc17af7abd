#include "TemplateEditorView.h"

#include "EditorTextView.h"
#include "EditorToolbarView.h"
#include "MustacheTextEditor.h"
#include "RichTextFormatBar.h"
#include "TemplateTranslationList.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Template.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"
#include "previews/BrowserView.h"
#include "previews/MarkdownView.h"
#include "previews/PreviewCustomView.h"
#include "previews/PreviewRtfView.h"
#include "render/TemplateBuilder.h"
#include "templates/TemplateEditSession.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tq {

namespace {
// One "Raw" value for the Markdown and HTML previews while the application runs.
bool g_raw = false;
} // namespace

TemplateEditorView::TemplateEditorView(const TemplatePanelServices &services, std::shared_ptr<Template> templ,
                                       QWidget *parent)
    : QWidget(parent), m_services(services), m_template(std::move(templ))
{
    setObjectName(QStringLiteral("templateEditor"));
    Logger::viewCycle().info(QStringLiteral("Init TemplateEditorView"));
    // Typing not yet written goes into the template when the document asks
    // (before its window closes or it is saved).
    if (m_services.changelog)
        connect(m_services.changelog.get(), &Changelog::writeHeldTyping, this, &TemplateEditorView::flush);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    auto *left = new QSplitter(Qt::Vertical, split);
    left->setChildrenCollapsible(false);
    left->setMinimumWidth(480);
    if (m_template->isRichText()) {
        left->addWidget(buildRichText());
    } else {
        m_textEditor = new MustacheTextEditor(m_services.changelog, m_template, left);
        left->addWidget(m_textEditor);
    }
    m_translations = new TemplateTranslationList(m_services, m_template, left);
    left->addWidget(m_translations);
    left->setStretchFactor(0, 4);
    left->setStretchFactor(1, 1);
    split->addWidget(left);

    QWidget *preview = buildPreviewFor(m_template->type());
    preview->setMinimumWidth(160);
    preview->setMaximumWidth(800);
    split->addWidget(preview);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({480, 320});
}

TemplateEditorView::~TemplateEditorView() { flush(); }

void TemplateEditorView::flush()
{
    if (m_richEditor)
        m_richEditor->sync()->flush();
}

QWidget *TemplateEditorView::buildRichText()
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_richEditor = new EditorTextView(area);
    m_richEditor->setMinimumWidth(480);
    m_toolbar = new EditorToolbarView(m_services, m_template, m_richEditor, area);
    m_formatBar = new RichTextFormatBar(m_richEditor, area);
    column->addWidget(m_toolbar);
    column->addWidget(m_formatBar);
    auto *paper = new QWidget(area);
    paper->setObjectName(QStringLiteral("richTextPaper"));
    auto *paperLayout = new QVBoxLayout(paper);
    paperLayout->setContentsMargins(8, 8, 8, 8);
    paperLayout->addWidget(m_richEditor);
    column->addWidget(paper, 1);

    // White paper with black text, or the window's own colours, as the
    // white-background switch says; the switches announce a change of it
    // as a change of view state.
    const auto followWhiteSwitch = [paper, editor = m_richEditor] {
        const bool white = UserDefaults::standard().templateEditorAndPreviewBackgroundWhite();
        editor->setWhiteBackground(white);
        QPalette palette = paper->palette();
        palette.setColor(QPalette::Window, Qt::white);
        paper->setPalette(palette);
        paper->setAutoFillBackground(white);
    };
    followWhiteSwitch();
    connect(m_services.changelog.get(), &Changelog::viewStateChanged, paper, followWhiteSwitch);

    TemplateEditSession *session = TemplateEditSession::of(*m_services.changelog);
    const std::shared_ptr<Template> templ = m_template;
    m_richEditor->sync()->bind({[templ] { return templ->contentRTFD(); },
                                [session, templ](const AttributedString &text) { session->setRichText(templ, text); },
                                &templ->objectWillChange});
    return area;
}

QWidget *TemplateEditorView::buildPreviewFor(const QString &type)
{
    const std::shared_ptr<Changelog> &changelog = m_services.changelog;
    if (type == Template::kRichText) {
        m_richPreview = new PreviewRtfView(changelog, m_template, this, PreviewRtfView::kEditorDelay);
        return m_richPreview;
    }
    if (type != Template::kMarkdown && type != Template::kHTML) {
        m_custom = new PreviewCustomView(changelog, m_template, this);
        return m_custom;
    }

    auto *pane = new QWidget(this);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(8, 8, 8, 8);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_raw = new QCheckBox(tr("Raw"), pane);
    m_raw->setObjectName(QStringLiteral("rawSwitch"));
    m_raw->setToolTip(tr("Show the filled template as text"));
    m_raw->setChecked(g_raw);
    row->addWidget(m_raw);
    column->addLayout(row);

    m_previewStack = new QStackedWidget(pane);
    m_rawText = new QPlainTextEdit(m_previewStack);
    m_rawText->setObjectName(QStringLiteral("rawPreview"));
    m_rawText->setReadOnly(true);
    m_rawText->setFrameShape(QFrame::NoFrame);
    m_rawText->setAccessibleName(tr("Filled template text"));
    if (type == Template::kMarkdown) {
        m_markdown = new MarkdownView(m_previewStack);
        m_previewStack->addWidget(m_markdown);
        connect(changelog.get(), &Changelog::contentChanged, this, &TemplateEditorView::fillMarkdown);
        connect(changelog.get(), &Changelog::viewStateChanged, this, &TemplateEditorView::fillMarkdown);
    } else {
        m_browser = new BrowserView(changelog, m_template, m_previewStack);
        m_previewStack->addWidget(m_browser);
        connect(m_browser, &BrowserView::previewUpdated, this, &TemplateEditorView::showRaw);
    }
    m_previewStack->addWidget(m_rawText);
    column->addWidget(m_previewStack, 1);
    connect(m_raw, &QCheckBox::toggled, this, [this](bool raw) {
        g_raw = raw;
        showRaw();
    });
    if (m_markdown)
        fillMarkdown();
    showRaw();
    return pane;
}

QString TemplateEditorView::markdownSource(const Template &templ, const QString &language)
{
    if (const LocalizationPtr translation = firstWithLocale(templ.translations(), language))
        return translation->translation();
    return templ.content();
}

void TemplateEditorView::fillMarkdown()
{
    // The raw text stands still: it is the last fill until "Raw" is off.
    if (m_raw && m_raw->isChecked())
        return;
    Logger::templateView().debug(QStringLiteral("📶 Markdown Preview, receive changelog objectWillChange"));
    const Changelog &changelog = *m_services.changelog;
    const QString source = markdownSource(*m_template, changelog.config()->currentLanguageLocale());
    m_filledText = TemplateBuilder::fillEditorPreview(source, changelog, kMarkdownReleases, m_template->type());
    if (m_markdown && m_markdown->markdown() != m_filledText)
        m_markdown->setMarkdown(m_filledText);
    showRaw();
}

void TemplateEditorView::showRaw()
{
    if (!m_previewStack)
        return;
    const bool raw = m_raw->isChecked();
    const QString text = m_markdown ? m_filledText : (m_browser ? m_browser->previewText() : QString());
    if (m_rawText->toPlainText() != text)
        m_rawText->setPlainText(text);
    m_previewStack->setCurrentWidget(raw ? static_cast<QWidget *>(m_rawText)
                                         : (m_markdown ? static_cast<QWidget *>(m_markdown) : m_browser));
}

} // namespace tq
