#include "MustacheTextEditor.h"

#include "MustacheHighlighter.h"

#include "model/Changelog.h"
#include "model/Template.h"
#include "mustache/MustacheError.h"
#include "render/TemplateBuilder.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/Fonts.h"
#include "style/TabKeys.h"
#include "templates/TemplateEditSession.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tq {

namespace {
// The editor fills with as many releases as the Markdown preview.
constexpr qint64 kCheckReleases = 5;
} // namespace

MustacheTextEditor::MustacheTextEditor(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ,
                                       QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_template(std::move(templ))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("templateTextEditor"));
    m_edit->setAccessibleName(tr("Template text"));
    m_edit->setFrameShape(QFrame::NoFrame);
    // A tab can be part of a template; Ctrl+Tab leaves.
    TabKeys::install(m_edit, TabKeys::Mode::TypeTab);
    m_edit->setToolTip(TabKeys::typeTabHint());
    m_edit->setAccessibleDescription(TabKeys::typeTabHint());
    m_edit->setMinimumWidth(480);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(11);
    m_edit->setFont(mono);
    m_edit->setPlainText(m_template->content());
    m_highlighter = new MustacheHighlighter(m_edit->document());
    layout->addWidget(m_edit, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("templateError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setAccessibleName(tr("Template error"));
    m_error->hide();
    layout->addWidget(m_error);
    paintError();
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &MustacheTextEditor::paintError);

    connect(m_edit, &QPlainTextEdit::textChanged, this, &MustacheTextEditor::typed);
    // Text changed elsewhere (another window of the text, a restore) shows
    // once the change is done.
    m_subscription = m_template->objectWillChange.connect([this]() {
        if (!m_modelTask.isPending())
            m_modelTask = startDelayedTask(this, 0, [this]() { showModel(); });
    });
    check();
}

void MustacheTextEditor::typed()
{
    if (m_applying)
        return;
    TemplateEditSession::of(*m_changelog)->setContent(m_template, m_edit->toPlainText());
    m_checkTask.cancel();
    m_checkTask = startDelayedTask(this, kCheckDelay, [this]() { check(); });
}

void MustacheTextEditor::showModel()
{
    const QString text = m_template->content();
    if (text == m_edit->toPlainText())
        return;
    m_applying = true;
    const int position = m_edit->textCursor().position();
    m_edit->setPlainText(text);
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(std::min<int>(position, int(text.size())));
    m_edit->setTextCursor(cursor);
    m_applying = false;
    check();
}

QString MustacheTextEditor::errorText(const MustacheError &error)
{
    QString kind;
    switch (error.kind) {
    case MustacheError::Kind::ParseError:
        kind = tr("Syntax error");
        break;
    case MustacheError::Kind::RenderError:
        kind = tr("Rendering error");
        break;
    case MustacheError::Kind::TemplateNotFound:
        kind = tr("Template not found");
        break;
    }
    const QString message = error.message.isEmpty() ? error.description() : error.message;
    if (error.line > 0)
        return tr("Line %1 · %2: %3").arg(error.line).arg(kind, message);
    return tr("%1: %2").arg(kind, message);
}

void MustacheTextEditor::check()
{
    m_checkTask.cancel();
    const TemplateBuilder::EditorFill fill = TemplateBuilder::fillEditorPreviewChecked(
        m_edit->toPlainText(), *m_changelog, kCheckReleases, m_template->type());
    if (fill.error) {
        m_error->setText(QStringLiteral("⚠ ") + errorText(*fill.error));
        m_error->show();
    } else {
        m_error->clear();
        m_error->hide();
    }
}

void MustacheTextEditor::paintError()
{
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, ColorRegistry::color(QStringLiteral("KL_Red")));
    m_error->setPalette(palette);
    m_error->setFont(Fonts::font(Fonts::kGlory, 13));
}

} // namespace tq
