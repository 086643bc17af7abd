#include "TemplateRTFEditorView.h"

#include "EditorTextView.h"
#include "EditorToolbarView.h"
#include "RichTextFormatBar.h"

#include "model/Changelog.h"
#include "model/Template.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewLanguageChooser.h"
#include "previews/PreviewRtfView.h"
#include "shell/ToolBarTitle.h"
#include "style/Appearance.h"
#include "style/SymbolIcon.h"
#include "templates/TemplateEditSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

std::shared_ptr<Template> TemplateRTFEditorView::editedTemplate(const Changelog &changelog)
{
    const std::shared_ptr<Template> templ = changelog.currentRichTextContext().textTemplate;
    if (!templ)
        return nullptr;
    for (const std::shared_ptr<Template> &stored : changelog.templates()) {
        if (stored == templ)
            return templ;
    }
    return nullptr;
}

TemplateRTFEditorView::TemplateRTFEditorView(const TemplatePanelServices &services, QWidget *parent)
    : QWidget(parent), m_services(services), m_template(editedTemplate(*services.changelog))
{
    setObjectName(QStringLiteral("richTextTemplatePanel"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolBar();

    if (!m_template) {
        auto *empty = new QLabel(tr("Choose a rich-text template in the templates panel first."), this);
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
        return;
    }

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    auto *editorColumn = new QWidget(split);
    editorColumn->setMinimumWidth(480);
    auto *editorLayout = new QVBoxLayout(editorColumn);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    m_editor = new EditorTextView(editorColumn);
    m_editor->setWhiteBackground(true);
    m_formatBar = new RichTextFormatBar(m_editor, editorColumn);
    editorLayout->addWidget(m_formatBar);
    editorLayout->addWidget(m_editor, 1);
    split->addWidget(editorColumn);

    TemplateEditSession *session = TemplateEditSession::of(*m_services.changelog);
    const std::shared_ptr<Template> templ = m_template;
    m_editor->sync()->bind({[templ] { return templ->contentRTFD(); },
                            [session, templ](const AttributedString &text) { session->setRichText(templ, text); },
                            &templ->objectWillChange});

    auto *previewColumn = new QWidget(split);
    previewColumn->setMinimumWidth(160);
    previewColumn->setMaximumWidth(800);
    auto *previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 8, 0, 0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    m_chooser = new PreviewLanguageChooser(m_services.changelog, previewColumn);
    header->addWidget(m_chooser);
    header->addStretch(1);
    m_white = new QCheckBox(previewColumn);
    m_white->setObjectName(QStringLiteral("whiteBackgroundSwitch"));
    m_white->setToolTip(tr("Choose white or mode background."));
    m_white->setAccessibleName(tr("White background"));
    m_white->setChecked(UserDefaults::standard().templateEditorAndPreviewBackgroundWhite());
    m_white->setVisible(EditorToolbarView::offersWhiteSwitch(UserDefaults::standard().appTheme()));
    const auto paintSwitch = [this]() {
        m_white->setIcon(SymbolIcon::icon(QStringLiteral("macwindow"), QApplication::palette().color(QPalette::ButtonText)));
    };
    paintSwitch();
    connect(&Appearance::instance(), &Appearance::schemeChanged, m_white, paintSwitch);
    connect(&Appearance::instance(), &Appearance::themeChanged, m_white, [this](Appearance::Theme theme) {
        m_white->setVisible(EditorToolbarView::offersWhiteSwitch(Appearance::textOfTheme(theme)));
    });
    connect(m_white, &QCheckBox::toggled, this, [this](bool white) {
        UserDefaults::standard().setTemplateEditorAndPreviewBackgroundWhite(white);
        emit m_services.changelog->viewStateChanged();
    });
    // The other switches announce the setting as view state: show it as it is now.
    connect(m_services.changelog.get(), &Changelog::viewStateChanged, m_white, [this] {
        const QSignalBlocker quiet(m_white);
        m_white->setChecked(UserDefaults::standard().templateEditorAndPreviewBackgroundWhite());
    });
    header->addWidget(m_white);
    previewLayout->addLayout(header);
    previewLayout->addSpacing(12);
    m_preview = new PreviewRtfView(m_services.changelog, m_template, previewColumn, PreviewRtfView::kEditorDelay);
    previewLayout->addWidget(m_preview, 1);
    split->addWidget(previewColumn);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({640, 360});

    // Typing not yet written goes into the template when the document asks
    // (before its window closes or it is saved).
    connect(m_services.changelog.get(), &Changelog::writeHeldTyping, this, [this]() {
        if (m_editor)
            m_editor->sync()->flush();
    });
}

TemplateRTFEditorView::~TemplateRTFEditorView() { flushEdits(); }

void TemplateRTFEditorView::flushEdits()
{
    if (m_editor)
        m_editor->sync()->flush();
    TemplateEditSession::of(*m_services.changelog)->flush();
}

void TemplateRTFEditorView::buildToolBar()
{
    QToolBar *toolBar = m_services.toolBar;
    if (!toolBar)
        return;
    auto *name = new QLabel(m_template ? m_template->title() : QString(), toolBar);
    name->setObjectName(QStringLiteral("richTextTemplateName"));
    name->setTextFormat(Qt::PlainText);
    name->setContentsMargins(8, 0, 8, 0);
    toolBar->addWidget(name);
    addToolBarTitle(toolBar, tr("Template Rich Text Editor"), QStringLiteral("TQ_Label"));
    QAction *close = toolBar->addAction(tr("Close"));
    close->setObjectName(QStringLiteral("closeRichTextEditor"));
    close->setToolTip(tr("Close the Editor."));
    const auto paint = [close, toolBar]() {
        close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle"), QApplication::palette().color(QPalette::ButtonText)));
    };
    paint();
    connect(&Appearance::instance(), &Appearance::schemeChanged, close, paint);
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(close)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(close, &QAction::triggered, this, [this]() {
        flushEdits();
        if (m_services.switchPanel)
            m_services.switchPanel(Panel::Templates, PanelMemory::Forget);
    });
}

} // namespace tq
