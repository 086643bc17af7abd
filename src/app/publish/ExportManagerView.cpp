#include "ExportManagerView.h"

#include "BusyIndicator.h"
#include "DialogFileChooser.h"
#include "ReleaseLimitStepper.h"
#include "TargetListRowView.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Languages.h"
#include "model/PublishTarget.h"
#include "model/Template.h"
#include "platform/Logger.h"
#include "publish/Publisher.h"
#include "publish/PublishSession.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/Divider.h"
#include "style/ControlStyle.h"
#include "style/Fonts.h"
#include "style/SymbolIcon.h"
#include "shell/MenuText.h"
#include "shell/PanelSwitchButtons.h"
#include "shell/ToolBarTitle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tq {

namespace {

QString shortcutText(const QKeySequence &keys) { return keys.toString(QKeySequence::NativeText); }

} // namespace

ExportManagerView::ExportManagerView(const PublisherServices &services, QWidget *parent)
    : QWidget(parent), m_services(services),
      m_session(PublishSession::of(*services.changelog, services.publisher ? *services.publisher : Publisher::standard()))
{
    setObjectName(QStringLiteral("publisherPanel"));
    if (!m_services.publisher)
        m_services.publisher = &m_session->publisher();
    if (!m_services.chooser) {
        m_ownChooser = std::make_unique<DialogFileChooser>(this);
        m_services.chooser = m_ownChooser.get();
    }
    // Each time the panel comes up its message area starts empty.
    m_session->clearMessages();
    buildBody();
    buildToolBar();

    connect(m_session, &PublishSession::messagesChanged, this, &ExportManagerView::showMessages);
    connect(m_session, &PublishSession::publishingChanged, this, &ExportManagerView::showPublishing);
    connect(m_services.changelog.get(), &Changelog::contentChanged, this, &ExportManagerView::syncRows);
    connect(m_services.changelog.get(), &Changelog::viewStateChanged, this, &ExportManagerView::syncRows);
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &ExportManagerView::applyColors);

    showMessages(m_session->messages());
    showPublishing(m_session->isPublishing());
    syncRows();
    applyColors();
}

ExportManagerView::~ExportManagerView() = default;

void ExportManagerView::buildBody()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto *top = new QHBoxLayout;
    root->addLayout(top);

    auto *controls = new QWidget(this);
    controls->setFixedWidth(160);
    auto *controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *limitRow = new QHBoxLayout;
    const QString limitHelp = tr("You can limit the number of published releases, by setting this stepper.\n    \n"
                                 "1, 2, 3, 4, 5, 6, 7, 8, 9, 10,\n20, 30, 40, 50, 60, 70, 80, 90, 100,\n"
                                 "200, 300, 400, 500, 600, 700, 800, 900, 1000,\nAll");
    m_maxLabel = new QLabel(tr("Max Releases"), controls);
    m_maxLabel->setToolTip(limitHelp);
    m_stepper = new ReleaseLimitStepper(m_services.changelog->config()->publishMaxNumberReleases(), controls);
    m_stepper->setObjectName(QStringLiteral("releaseLimitStepper"));
    m_stepper->setToolTip(limitHelp);
    m_stepper->setAccessibleName(tr("Max Releases"));
    m_stepper->setFixedWidth(64);
    connect(m_stepper, &ReleaseLimitStepper::limitChanged, this, [this](qint64 limit) {
        m_services.changelog->config()->setPublishMaxNumberReleases(limit);
        // The limit is stored with the document.
        emit m_services.changelog->contentChanged();
    });
    limitRow->addWidget(m_maxLabel);
    limitRow->addWidget(m_stepper);
    controlsLayout->addLayout(limitRow);

    m_publishButton = new QPushButton(tr("Publish"), controls);
    m_publishButton->setObjectName(QStringLiteral("publishButton"));
    m_publishButton->setToolTip(tr("Start publishing all changelog documents whose checkbox is checked."));
    m_publishButton->setDefault(true);
    m_publishButton->setIcon(SymbolIcon::themed(QStringLiteral("square.and.arrow.up.on.square.fill")));
    connect(m_publishButton, &QPushButton::clicked, this, &ExportManagerView::startRun);
    controlsLayout->addWidget(m_publishButton);

    m_progress = new QWidget(controls);
    auto *progressLayout = new QHBoxLayout(m_progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addStretch(1);
    progressLayout->addWidget(new BusyIndicator(m_progress));
    progressLayout->addWidget(new QLabel(tr("Publishing"), m_progress));
    progressLayout->addStretch(1);
    m_progress->hide();
    controlsLayout->addWidget(m_progress);
    top->addWidget(controls, 0, Qt::AlignTop);

    m_messages = new QPlainTextEdit(this);
    m_messages->setObjectName(QStringLiteral("publisherMessages"));
    m_messages->setReadOnly(true);
    m_messages->setFrameShape(QFrame::NoFrame);
    m_messages->setMaximumHeight(120);
    // A log with columns: monospaced, so that the tabs line them up.
    m_messages->setFont(Fonts::font(Fonts::kMenlo, 12));
    // Each line is read whole: long ones wrap at the box's edge, and one
    // without blanks (a failure naming a file) breaks where it reaches it.
    m_messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messages->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_messages->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_messages->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_messages->setTabStopDistance(QFontMetricsF(m_messages->font()).horizontalAdvance(QLatin1Char(' ')) * 4);
    m_messages->setAccessibleName(tr("Publishing messages"));
    top->addWidget(m_messages, 3);
    top->addStretch(1);

    root->addWidget(makeDivider(this));

    auto *header = new QHBoxLayout;
    auto *destinations = new QLabel(tr("Destinations"), this);
    QFont headerFont = Fonts::font(Fonts::kGlory, 16);
    headerFont.setBold(true);
    destinations->setFont(headerFont);
    header->addWidget(destinations);
    header->addStretch(1);
    m_all = new QCheckBox(tr("All"), this);
    m_all->setObjectName(QStringLiteral("allTargets"));
    m_all->setToolTip(tr("Select all destinations for publishing."));
    m_all->setMinimumWidth(80);
    connect(m_all, &QCheckBox::clicked, this, &ExportManagerView::setAll);
    header->addWidget(m_all);
    header->addSpacing(120);
    m_templateMenu = new QToolButton(this);
    m_templateMenu->setObjectName(QStringLiteral("new-target-chooser"));
    m_templateMenu->setAccessibleName(tr("Add destination"));
    m_templateMenu->setAutoRaise(true);
    m_templateMenu->setIcon(SymbolIcon::themed(QStringLiteral("plus")));
    m_templateMenu->setPopupMode(QToolButton::InstantPopup);
    m_templateMenu->setToolTip(tr("Select a template to create a new destination."));
    m_templateMenu->setMenu(new QMenu(m_templateMenu));
    connect(m_templateMenu->menu(), &QMenu::aboutToShow, this, &ExportManagerView::fillTemplateMenu);
    header->addWidget(m_templateMenu);
    root->addLayout(header);

    root->addWidget(makeDivider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("targetList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes through the rows' controls, which the list scrolls into view;
    // the list itself is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *list = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(list);
    m_rowsLayout->setContentsMargins(8, 8, 8, 8);
    m_rowsLayout->setSpacing(8);
    m_emptyHint = new QLabel(tr("No destinations yet. Add one with the “+” button above: choose a template, then where "
                                "its file goes."),
                             list);
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    m_rowsLayout->addWidget(m_emptyHint);
    m_rowsLayout->addStretch(1);
    scroll->setWidget(list);
    root->addWidget(scroll, 1);
}

void ExportManagerView::buildToolBar()
{
    QToolBar *toolBar = m_services.toolBar;
    if (!toolBar)
        return;
    addToolBarTitle(toolBar, tr("Publisher"), QStringLiteral("TQ_Label"));

    m_toolBarPublish = toolBar->addAction(tr("Publish"));
    m_toolBarPublish->setToolTip(
        tr("Publish the changelog %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P))));
    m_toolBarPublish->setObjectName(QStringLiteral("toolBarPublish"));
    m_toolBarPublish->setIcon(SymbolIcon::themed(QStringLiteral("arrowshape.turn.up.right"), QStringLiteral("TQ_Label")));
    connect(m_toolBarPublish, &QAction::triggered, this, &ExportManagerView::startRun);
    m_toolBarActions.append(m_toolBarPublish);
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(m_toolBarPublish))) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAccessibleName(tr("Publish the changelog"));
    }
    addToolBarSpacer(toolBar);
    const PanelButtonHelp help{
        tr("Show Releases  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_1))),
        tr("Show Publisher   %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_2))),
        tr("Show Templates   %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_3))),
        tr("Show Configuration   %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_4)))};
    for (QAction *action : addPanelSwitchButtons(toolBar, Panel::Publish, help, this, [this](Panel panel) {
             if (m_services.switchPanel)
                 m_services.switchPanel(panel);
         }))
        m_toolBarActions.append(action);
}

void ExportManagerView::applyColors()
{
    QPalette labelPalette = m_maxLabel->palette();
    labelPalette.setColor(QPalette::WindowText, ColorRegistry::color(QStringLiteral("OV_Taupe")));
    m_maxLabel->setPalette(labelPalette);
    QPalette stepperPalette = m_stepper->palette();
    stepperPalette.setColor(QPalette::Text, ColorRegistry::color(QStringLiteral("KL_RedOrange")));
    m_stepper->setPalette(stepperPalette);
    if (m_services.toolBar && m_toolBarPublish) {
        if (auto *button = qobject_cast<QToolButton *>(m_services.toolBar->widgetForAction(m_toolBarPublish)))
            button->setStyleSheet(QStringLiteral("color: %1;").arg(ColorRegistry::color(QStringLiteral("TQ_Label")).name()));
    }
    showMessages(m_session->messages());
}

QString ExportManagerView::messages() const { return m_session->messages(); }

QString ExportManagerView::displayedMessages(const QString &messages)
{
    // Each target's lines start with a line break and a blank: shown as a
    // log, one line per entry, without empty lines or that blank.
    QStringList lines;
    for (const QString &line : messages.split(QLatin1Char('\n'))) {
        const QString shown = line.startsWith(QLatin1Char(' ')) ? line.mid(1) : line;
        if (!shown.trimmed().isEmpty())
            lines.append(shown);
    }
    return lines.join(QLatin1Char('\n'));
}

void ExportManagerView::showMessages(const QString &messages)
{
    const QString shown = displayedMessages(messages);
    if (m_messages->toPlainText() != shown) {
        m_messages->setPlainText(shown);
        // The newest lines are the interesting ones.
        m_messages->verticalScrollBar()->setValue(m_messages->verticalScrollBar()->maximum());
    }
    // Text on the pale plate keeps the light appearance's colours, which are
    // the readable pair on it in either appearance.
    const QString text = ColorRegistry::color(QStringLiteral("OV_Indigo"), ColorScheme::Light).name();
    m_messages->setStyleSheet(
        messages.isEmpty()
            ? QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }").arg(text)
            : QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 8px; padding: 2px; }")
                  .arg(ColorRegistry::color(QStringLiteral("OV_Pale"), ColorScheme::Light).name(), text));
}

void ExportManagerView::showPublishing(bool publishing)
{
    m_progress->setVisible(publishing);
    // No second run while one is going.
    m_publishButton->setEnabled(!publishing);
    if (m_toolBarPublish)
        m_toolBarPublish->setEnabled(!publishing);
}

void ExportManagerView::startRun() { m_session->startRun(m_services.notifications); }

QList<TargetListRowView *> ExportManagerView::rows() const { return m_rows; }

void ExportManagerView::syncRows()
{
    const QList<PublishTargetPtr> targets = m_services.changelog->config()->targets();
    QList<TargetListRowView *> rows;
    for (const PublishTargetPtr &target : targets) {
        if (!target)
            continue;
        auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                  [&target](TargetListRowView *row) { return row->target() == target; });
        rows.append(found != m_rows.end() ? *found : new TargetListRowView(m_services, target));
    }
    for (TargetListRowView *row : std::as_const(m_rows)) {
        if (!rows.contains(row)) {
            m_rowsLayout->removeWidget(row);
            // A row may be in the middle of its own dialog.
            row->retire();
        }
    }
    m_emptyHint->setVisible(rows.isEmpty());
    if (rows == m_rows)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        m_rowsLayout->removeWidget(rows[i]);
        m_rowsLayout->insertWidget(i + 1, rows[i]);
        rows[i]->show();
    }
    m_rows = rows;
}

QList<TemplatePtr> ExportManagerView::menuTemplates() const
{
    QList<TemplatePtr> templates;
    for (const TemplatePtr &templ : m_services.changelog->templates()) {
        if (templ)
            templates.append(templ);
    }
    std::stable_sort(templates.begin(), templates.end(), [](const TemplatePtr &a, const TemplatePtr &b) {
        return plainTextLess(a->title(), b->title());
    });
    return templates;
}

void ExportManagerView::fillTemplateMenu()
{
    QMenu *menu = m_templateMenu->menu();
    menu->clear();
    for (const TemplatePtr &templ : menuTemplates()) {
        QAction *action = menu->addAction(MenuText::escaped(templ->title()));
        connect(action, &QAction::triggered, this, [this, templ]() { addDestination(templ); });
    }
}

void ExportManagerView::addDestination(const TemplatePtr &templ)
{
    if (!m_services.chooser)
        return;
    const std::optional<QString> text =
        m_services.publisher->addDestination(*m_services.changelog, templ, *m_services.chooser, m_session->messages());
    if (text)
        m_session->setMessages(*text);
}

void ExportManagerView::setAll(bool on)
{
    m_all->setChecked(on);
    for (const PublishTargetPtr &target : m_services.changelog->config()->targets()) {
        if (target)
            target->setPublish(on);
    }
    // The switches are stored with the document.
    emit m_services.changelog->contentChanged();
}

} // namespace tq
