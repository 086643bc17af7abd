#pragma once

#include "TemplatePanelServices.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace tq {

class EditorTextView;
class PreviewLanguageChooser;
class PreviewRtfView;
class RichTextFormatBar;
class Template;

// The rich-text template editor panel: the rich text of the template the
// templates panel of this document selected last, in a large editor on
// white paper with the formatting toolbar, and beside it the template
// filled in the document's preview language (which its header names and
// chooses). "Close" goes back to the templates panel.
class TemplateRTFEditorView : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateRTFEditorView(const TemplatePanelServices &services, QWidget *parent = nullptr);
    ~TemplateRTFEditorView() override;

    // The template edited: the document's rich-text context's template when
    // the document holds it; null otherwise.
    static std::shared_ptr<Template> editedTemplate(const Changelog &changelog);

    std::shared_ptr<Template> shownTemplate() const { return m_template; }
    EditorTextView *editor() const { return m_editor; }
    RichTextFormatBar *formatBar() const { return m_formatBar; }
    PreviewRtfView *preview() const { return m_preview; }
    QCheckBox *whiteSwitch() const { return m_white; }

protected:

private:
    void buildToolBar();
    void flushEdits();

    TemplatePanelServices m_services;
    std::shared_ptr<Template> m_template;
    EditorTextView *m_editor = nullptr;
    RichTextFormatBar *m_formatBar = nullptr;
    PreviewRtfView *m_preview = nullptr;
    PreviewLanguageChooser *m_chooser = nullptr;
    QCheckBox *m_white = nullptr;
};

} // namespace tq
