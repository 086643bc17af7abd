#include "TemplateTitleEditor.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Template.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/Fonts.h"
#include "style/SymbolIcon.h"
#include "templates/TemplateEditSession.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

namespace tq {

TemplateTitleEditor::TemplateTitleEditor(std::shared_ptr<Changelog> changelog, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog))
{
    setObjectName(QStringLiteral("templateTitleEditor"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(28, 28);
    row->addWidget(m_icon);

    m_modes = new QStackedWidget(this);
    auto *display = new QWidget(m_modes);
    auto *displayRow = new QHBoxLayout(display);
    displayRow->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new QLabel(display);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setObjectName(QStringLiteral("templateTitle"));
    m_titleLabel->setFont(Fonts::font(Fonts::kGlory, 24));
    m_fileName = new QLabel(display);
    m_fileName->setTextFormat(Qt::PlainText);
    m_fileName->setObjectName(QStringLiteral("templateFileName"));
    m_fileName->setFont(Fonts::font(Fonts::kGlory, 16));
    m_fileName->setToolTip(tr("The changelog title from the configuration is used as the file name."));
    displayRow->addWidget(m_titleLabel);
    displayRow->addWidget(m_fileName);
    displayRow->addStretch(1);

    auto *edit = new QWidget(m_modes);
    auto *editRow = new QHBoxLayout(edit);
    editRow->setContentsMargins(0, 0, 0, 0);
    m_titleField = new QLineEdit(edit);
    m_titleField->setObjectName(QStringLiteral("templateTitleField"));
    m_titleField->setPlaceholderText(tr("Edit the Template title"));
    m_titleField->setAccessibleName(tr("Template title"));
    m_titleField->setFixedWidth(320);
    m_baseName = new QLabel(edit);
    m_baseName->setTextFormat(Qt::PlainText);
    m_baseName->setToolTip(tr("The changelog title from the configuration is used as the file name."));
    m_fileTypeField = new QLineEdit(edit);
    m_fileTypeField->setObjectName(QStringLiteral("templateFileTypeField"));
    m_fileTypeField->setPlaceholderText(tr("Edit the Template file type"));
    m_fileTypeField->setAccessibleName(tr("Template file type"));
    m_fileTypeField->setToolTip(
        tr("Enter the desired file extension in this field. It will be appended to the file name during export."));
    m_fileTypeField->setFixedWidth(80);
    editRow->addWidget(m_titleField);
    editRow->addWidget(m_baseName);
    editRow->addWidget(m_fileTypeField);
    editRow->addStretch(1);

    m_modes->addWidget(display);
    m_modes->addWidget(edit);
    m_modes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    row->addWidget(m_modes, 1);

    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("templateTitleEditButton"));
    m_editButton->setAutoRaise(true);
    m_editButton->setIconSize(QSize(22, 22));
    row->addWidget(m_editButton);

    connect(m_editButton, &QToolButton::clicked, this, [this]() { setEditing(!m_editing); });
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_template)
            TemplateEditSession::of(*m_changelog)->setTitle(m_template, text);
    });
    connect(m_fileTypeField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_template)
            TemplateEditSession::of(*m_changelog)->setFileType(m_template, text);
    });
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &TemplateTitleEditor::updateColors);
    connect(m_changelog.get(), &Changelog::contentChanged, this, &TemplateTitleEditor::refresh);
    refresh();
}

QString TemplateTitleEditor::kindSymbol(const QString &type)
{
    if (type == Template::kHTML)
        return QStringLiteral("chart.bar.doc.horizontal.fill");
    if (type == Template::kMarkdown)
        return QStringLiteral("doc.append.fill");
    if (type == Template::kRichText)
        return QStringLiteral("doc.richtext.fill");
    if (type == Template::kText || type == Template::kPlain)
        return QStringLiteral("doc.plaintext.fill");
    return QStringLiteral("doc.text.fill");
}

void TemplateTitleEditor::setTemplate(std::shared_ptr<Template> templ)
{
    if (templ == m_template)
        return;
    m_template = std::move(templ);
    m_subscription.reset();
    if (m_template) {
        m_subscription = m_template->objectWillChange.connect([this]() {
            // The signal comes before the change.
            startDelayedTask(this, 0, [this]() { refresh(); });
        });
    }
    if (m_editing) {
        m_leaveTask.cancel();
        m_leaveTask = startDelayedTask(this, kLeaveDelay, [this]() { setEditing(false); });
    }
    refresh();
}

void TemplateTitleEditor::setEditing(bool editing)
{
    m_leaveTask.cancel();
    m_editing = editing;
    if (!editing)
        TemplateEditSession::of(*m_changelog)->flush();
    refresh();
    if (editing)
        m_titleField->setFocus();
}

void TemplateTitleEditor::refresh()
{
    const QString base = m_changelog->config()->changelogTitle();
    const QString title = m_template ? m_template->title() : QString();
    const QString fileType = m_template ? m_template->fileType() : QString();
    m_titleLabel->setText(title);
    m_fileName->setText(base + QLatin1Char('.') + fileType);
    m_baseName->setText(base + QLatin1Char('.'));
    if (m_titleField->text() != title)
        m_titleField->setText(title);
    if (m_fileTypeField->text() != fileType)
        m_fileTypeField->setText(fileType);
    m_fileTypeField->setEnabled(m_template && !m_template->isRichText());
    m_titleField->setEnabled(bool(m_template));
    m_modes->setCurrentIndex(m_editing ? 1 : 0);
    m_editButton->setToolTip(m_editing ? tr("Finish editing the title") : tr("Edit the title and file type"));
    m_editButton->setAccessibleName(m_editButton->toolTip());
    updateColors();
}

void TemplateTitleEditor::updateColors()
{
    const QColor label = ColorRegistry::color(QStringLiteral("TQ_Label"));
    for (QLabel *text : {m_titleLabel, m_fileName}) {
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, label);
        text->setPalette(p);
    }
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    const QString type = m_template ? m_template->type() : QString();
    m_icon->setPixmap(SymbolIcon::pixmap(kindSymbol(type), ink, QSize(24, 24), devicePixelRatioF()));
    m_icon->setAccessibleName(type);
    m_editButton->setIcon(
        SymbolIcon::icon(m_editing ? QStringLiteral("pencil.slash") : QStringLiteral("pencil"), label));
}

} // namespace tq
