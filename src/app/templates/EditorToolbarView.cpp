#include "EditorToolbarView.h"

#include "EditorTextView.h"
#include "RichTextFileDialog.h"

#include "model/Changelog.h"
#include "model/Template.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/SymbolIcon.h"
#include "templates/RichTextTransfer.h"
#include "templates/TemplateEditSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

namespace tq {

EditorToolbarView::EditorToolbarView(const TemplatePanelServices &services, std::shared_ptr<Template> templ,
                                     EditorTextView *editor, QWidget *parent)
    : QWidget(parent), m_services(services), m_template(std::move(templ)), m_editor(editor)
{
    setObjectName(QStringLiteral("richTextToolbar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    const auto button = [this, layout](const QString &name, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        layout->addWidget(b);
        return b;
    };
    m_open = button(QStringLiteral("openRichTextEditor"), tr("Open Rich Text Editor."));
    m_open->setAutoRaise(false);
    m_import = button(QStringLiteral("importRichText"), tr("Import Rich Text File."));
    m_export = button(QStringLiteral("exportRichText"), tr("Export Rich Text File."));
    layout->addStretch(1);
    m_white = new QCheckBox(this);
    m_white->setObjectName(QStringLiteral("whiteBackgroundSwitch"));
    m_white->setToolTip(tr("Choose white or mode background."));
    m_white->setAccessibleName(tr("White background"));
    m_white->setChecked(UserDefaults::standard().templateEditorAndPreviewBackgroundWhite());
    m_white->setVisible(offersWhiteSwitch(UserDefaults::standard().appTheme()));
    layout->addWidget(m_white);

    connect(m_open, &QToolButton::clicked, this, [this]() {
        if (m_editor)
            m_editor->sync()->flush();
        if (m_services.switchPanel)
            m_services.switchPanel(Panel::RtfTemplate, PanelMemory::Forget);
    });
    connect(m_import, &QToolButton::clicked, this, &EditorToolbarView::importFile);
    connect(m_export, &QToolButton::clicked, this, &EditorToolbarView::exportFile);
    connect(m_white, &QCheckBox::toggled, this, [this](bool white) {
        UserDefaults::standard().setTemplateEditorAndPreviewBackgroundWhite(white);
        updateColors();
        emit whiteBackgroundChanged(white);
        // A view setting: the previews follow it, the document is not edited.
        emit m_services.changelog->viewStateChanged();
    });
    // The theme is stored after the change is announced: go by the new one.
    connect(&Appearance::instance(), &Appearance::themeChanged, this, [this](Appearance::Theme theme) {
        m_white->setVisible(offersWhiteSwitch(Appearance::textOfTheme(theme)));
    });
    // The other switches announce the setting as view state: show it as it is now.
    connect(m_services.changelog.get(), &Changelog::viewStateChanged, m_white, [this] {
        const QSignalBlocker quiet(m_white);
        m_white->setChecked(UserDefaults::standard().templateEditorAndPreviewBackgroundWhite());
        updateColors();
    });
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &EditorToolbarView::updateColors);
    updateColors();
}

bool EditorToolbarView::offersWhiteSwitch(const QString &appTheme) { return appTheme != QStringLiteral("aqua"); }

void EditorToolbarView::importFile()
{
    if (m_editor)
        m_editor->sync()->flush();
    const std::optional<QString> path = RichTextFileDialog::choose(RichTextFileDialog::Purpose::Import, window());
    if (!path)
        return;
    QString error;
    const std::optional<AttributedString> text = RichTextTransfer::importFile(*path, &error);
    if (!text) {
        Logger::global().error(QStringLiteral("🛑 Could not import the rich-text file: ") + error);
        if (m_services.showMessage)
            m_services.showMessage(tr("Import Rich Text File"), tr("The file could not be imported."), error);
        return;
    }
    TemplateEditSession::of(*m_services.changelog)->replaceRichText(m_template, *text);
    if (m_editor)
        m_editor->sync()->refresh();
}

void EditorToolbarView::exportFile()
{
    if (m_editor)
        m_editor->sync()->flush();
    const AttributedString text = m_template->contentRTFD();
    const std::optional<QString> path = RichTextFileDialog::choose(RichTextFileDialog::Purpose::Export, window());
    if (!path)
        return;
    QString error;
    if (!RichTextTransfer::exportFile(text, *path, &error)) {
        Logger::global().error(error);
        if (m_services.showMessage)
            m_services.showMessage(tr("Export Rich Text File"), tr("The rich text could not be exported."), error);
    }
}

void EditorToolbarView::updateColors()
{
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    m_open->setIcon(SymbolIcon::icon(QStringLiteral("pencil"), ink));
    m_import->setIcon(SymbolIcon::icon(QStringLiteral("square.and.arrow.down"), ink));
    m_export->setIcon(SymbolIcon::icon(QStringLiteral("square.and.arrow.up"), ink));
    const QColor switchColor = m_white->isChecked() ? QColor(Qt::white) : ColorRegistry::color(QStringLiteral("OV_Toolbar"));
    m_white->setIcon(SymbolIcon::icon(QStringLiteral("macwindow"), m_white->isChecked() ? switchColor : ink));
}

} // namespace tq
