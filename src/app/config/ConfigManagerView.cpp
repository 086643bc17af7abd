#include "ConfigManagerView.h"

#include "GrowingTextField.h"
#include "LanguageChooserView.h"
#include "LocalizationView.h"
#include "TitleSuggestionsPopup.h"
#include "TranslationListView.h"
#include "VocabularyEditorView.h"

#include "config/Vocabulary.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "platform/Logger.h"
#include "previews/PreviewView.h"
#include "shell/PanelSwitchButtons.h"
#include "shell/ToolBarTitle.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/FocusOrder.h"
#include "style/Fonts.h"
#include "style/SymbolIcon.h"
#include "style/TQTextFieldStyle.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

namespace {
QString shortcutText(const QKeySequence &keys) { return keys.toString(QKeySequence::NativeText); }

// A column that scrolls when its content is taller than the window. Tab
// stops at the column too, so that a keyboard user can scroll it: it is
// named for what it holds.
QScrollArea *scrolling(QWidget *content, const QString &name, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setAccessibleName(name);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}
} // namespace

ConfigManagerView::ConfigManagerView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_changelog(m_services.changelog)
{
    setObjectName(QStringLiteral("configManagerView"));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    root->addWidget(split);

    QScrollArea *formArea = scrolling(buildForm(), tr("Names and titles"), split);
    formArea->setMinimumWidth(320);
    split->addWidget(formArea);

    auto *right = new QWidget(split);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *vocabulary = new QWidget;
    auto *vocabularyLayout = new QVBoxLayout(vocabulary);
    vocabularyLayout->setContentsMargins(8, 8, 8, 8);
    vocabularyLayout->addSpacing(24);
    m_categories = new VocabularyEditorView(VocabularyItem::Kind::Category, m_changelog, m_services.trash, vocabulary);
    m_tags = new VocabularyEditorView(VocabularyItem::Kind::Tag, m_changelog, m_services.trash, vocabulary);
    vocabularyLayout->addWidget(m_categories);
    vocabularyLayout->addWidget(m_tags);
    vocabularyLayout->addStretch(1);
    QScrollArea *vocabularyArea = scrolling(vocabulary, tr("Categories and tags"), right);
    vocabularyArea->setMinimumWidth(240);
    vocabularyArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightLayout->addWidget(vocabularyArea, 1);

    m_preview = new PreviewView(m_changelog, right);
    m_preview->setMinimumWidth(480);
    m_preview->setContentsMargins(8, 8, 8, 8);
    rightLayout->addWidget(m_preview, 2);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({440, 1000});

    m_popup = new TitleSuggestionsPopup(m_services.suggestions, m_title, this);
    m_popup->hide();
    connect(m_popup, &TitleSuggestionsPopup::chosen, this, &ConfigManagerView::chooseSuggestion);

    connect(m_changelog.get(), &Changelog::contentChanged, this, &ConfigManagerView::syncFields);
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &ConfigManagerView::updateColors);
    buildToolBar();
    updateColors();
}

ConfigManagerView::~ConfigManagerView() = default;

QWidget *ConfigManagerView::buildForm()
{
    const ConfigPtr config = m_changelog->config();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("configurationForm"));
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);

    const auto label = [this, form](const QString &text, QWidget *buddy) {
        auto *caption = new QLabel(text, form);
        caption->setFont(Fonts::font(Fonts::kTitle, 20));
        caption->setContentsMargins(2, 2, 2, 2);
        caption->setBuddy(buddy);
        m_labels.append(caption);
        return caption;
    };
    QFont fieldFont = font();
    fieldFont.setPixelSize(14);

    m_appName = new QLineEdit(config->appName(), form);
    m_appName->setObjectName(QStringLiteral("appNameField"));
    m_appName->setPlaceholderText(tr("The application name"));
    m_appName->setToolTip(tr("The name of your app"));
    m_appName->setAccessibleName(tr("App name"));
    m_appName->setFont(fieldFont);
    TQTextFieldStyle::apply(m_appName);
    connect(m_appName, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_changelog->config()->setAppName(text);
        Logger::global().debug(QStringLiteral("onChange: changelog.config.appName"));
        emit m_changelog->contentChanged();
    });

    m_title = new QLineEdit(config->changelogTitle(), form);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(tr("The changelog title"));
    m_title->setToolTip(tr("All significant changes to this project are documented in a changelog.") + QLatin1Char('\n')
                        + tr("Besides changelog you can also use release notes or release logs or software changes "
                             "or revision history updates."));
    m_title->setAccessibleName(tr("Title"));
    m_title->setFont(fieldFont);
    TQTextFieldStyle::apply(m_title);
    connect(m_title, &QLineEdit::textEdited, this, &ConfigManagerView::titleEdited);

    int row = 0;
    grid->addWidget(label(tr("App name"), m_appName), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_appName, row++, 1);
    grid->addWidget(label(tr("Title"), m_title), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_title, row++, 1);
    grid->addWidget(buildTranslations(true), row++, 1);

    // Made after the title's translations, so that Tab reaches the fields
    // in the order they are shown.
    m_subtitle = new GrowingTextField(form);
    m_subtitle->setObjectName(QStringLiteral("subtitleField"));
    m_subtitle->setPlaceholderText(tr("The changelog subtitle"));
    m_subtitle->setAccessibleName(tr("Subtitle"));
    m_subtitle->setFont(fieldFont);
    m_subtitle->setMaximumLines(4);
    m_subtitle->setText(config->changelogSubtitle());
    connect(m_subtitle, &GrowingTextField::textEdited, this, [this](const QString &text) {
        m_changelog->config()->setChangelogSubtitle(text);
        emit m_changelog->contentChanged();
    });
    grid->addWidget(label(tr("Subtitle"), m_subtitle), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_subtitle, row++, 1);
    grid->addWidget(buildTranslations(false), row++, 1);
    grid->setRowStretch(row, 1);
    return form;
}

QWidget *ConfigManagerView::buildTranslations(bool title)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, title ? 8 : 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, title ? 8 : 0, 0, title ? 8 : 0);
    auto *globe = new QLabel(section);
    globe->setToolTip(tr("Localization"));
    globe->setAccessibleName(tr("Localization"));
    m_globes.append(globe);
    header->addWidget(globe);
    header->addStretch(1);

    const std::shared_ptr<Changelog> changelog = m_changelog;
    auto *chooser = new LanguageChooserView(
        changelog,
        [changelog, title] {
            const ConfigPtr config = changelog->config();
            return title ? config->titleTranslations() : config->subtitleTranslations();
        },
        [changelog, title](const QString &code) {
            if (title)
                changelog->config()->addTitleTranslation(code);
            else
                changelog->config()->addSubtitleTranslation(code);
        },
        section);
    if (title)
        chooser->setObjectName(QStringLiteral("language-chooser-config-view"));
    chooser->setSubject(title ? tr("the title") : tr("the subtitle"));
    header->addWidget(chooser);
    column->addLayout(header);

    auto *rows = new TranslationListView(
        changelog,
        [changelog, title] {
            const ConfigPtr config = changelog->config();
            return title ? config->titleTranslations() : config->subtitleTranslations();
        },
        [changelog, title](const LocalizationPtr &translation) -> QWidget * {
            // Translations of the title and subtitle leave at once: no trash.
            auto *row = new LocalizationView(
                changelog, translation, LocalizationView::Form::TextField, [changelog, title](const LocalizationPtr &t) {
                    const ConfigPtr config = changelog->config();
                    if (title)
                        config->setTitleTranslations(Vocabulary::withoutTranslation(config->titleTranslations(), t->id()));
                    else
                        config->setSubtitleTranslations(
                            Vocabulary::withoutTranslation(config->subtitleTranslations(), t->id()));
                });
            if (title)
                row->setObjectName(QStringLiteral("Title-LocalizationView-") + translation->locale());
            return row;
        },
        section);
    column->addWidget(rows);
    rows->setFocusAnchor(chooser);
    if (title) {
        m_titleChooser = chooser;
        m_titleRows = rows;
    } else {
        m_subtitleChooser = chooser;
        m_subtitleRows = rows;
    }
    return section;
}

void ConfigManagerView::buildToolBar()
{
    QToolBar *toolBar = m_services.toolBar;
    if (!toolBar)
        return;
    addToolBarTitle(toolBar, tr("Configuration"), QStringLiteral("TQ_Label"));
    const PanelButtonHelp help{
        tr("Show Releases   %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_1))),
        tr("Show Publisher  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_2))),
        tr("Show Templates  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_3))),
        tr("Show Configuration  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_4)))};
    for (QAction *action : addPanelSwitchButtons(toolBar, Panel::Config, help, this, [this](Panel panel) {
             if (m_services.switchPanel)
                 m_services.switchPanel(panel);
         }))
        m_toolBarActions.append(action);
}

bool ConfigManagerView::focusNextPrevChild(bool next)
{
    // Rows come, go and re-sort (categories, tags, translations): Tab goes
    // through them as they are shown now.
    FocusOrder::followReading(this);
    return QWidget::focusNextPrevChild(next);
}

QList<QAction *> ConfigManagerView::toolBarActions() const
{
    QList<QAction *> actions;
    for (const QPointer<QAction> &action : m_toolBarActions) {
        if (action)
            actions.append(action);
    }
    return actions;
}

void ConfigManagerView::titleEdited(const QString &text)
{
    if (text == m_changelog->config()->changelogTitle())
        return;
    m_changelog->config()->setChangelogTitle(text);
    showSuggestions();
    emit m_changelog->contentChanged();
}

void ConfigManagerView::showSuggestions()
{
    if (m_popup && isVisible())
        m_popup->present(m_changelog->config()->changelogTitle());
}

bool ConfigManagerView::isSuggestionsPopupShown() const { return m_popup && m_popup->isVisible(); }

void ConfigManagerView::chooseSuggestion(const QString &name)
{
    const bool changes = name != m_changelog->config()->changelogTitle();
    m_changelog->config()->setChangelogTitle(name);
    if (m_title->text() != name)
        m_title->setText(name);
    Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    emit m_changelog->contentChanged();
    // The title changed: the suggestions stay up (and the document hears of
    // it again), then close half a second after the last choice.
    if (changes) {
        showSuggestions();
        emit m_changelog->contentChanged();
    }
    m_closePopup.cancel();
    m_closePopup = startDelayedTask(this, kSuggestionCloseDelay, [this] {
        if (m_popup)
            m_popup->hide();
    });
}

void ConfigManagerView::syncFields()
{
    // Edits made elsewhere (a revert, another window): fields not being
    // typed in show the stored texts.
    const ConfigPtr config = m_changelog->config();
    if (!m_appName->hasFocus() && m_appName->text() != config->appName())
        m_appName->setText(config->appName());
    if (!m_title->hasFocus() && m_title->text() != config->changelogTitle())
        m_title->setText(config->changelogTitle());
    if (!m_subtitle->hasFocus() && m_subtitle->text() != config->changelogSubtitle())
        m_subtitle->setText(config->changelogSubtitle());
}

void ConfigManagerView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateColors();
}

void ConfigManagerView::updateColors()
{
    const QColor label = ColorRegistry::color(QStringLiteral("TQ_Label"));
    const QString style = QStringLiteral("QLabel { color: %1; }").arg(label.name());
    for (QLabel *caption : std::as_const(m_labels)) {
        if (caption->styleSheet() != style)
            caption->setStyleSheet(style);
    }
    const QColor text = palette().color(QPalette::WindowText);
    for (QLabel *globe : std::as_const(m_globes))
        globe->setPixmap(SymbolIcon::pixmap(QStringLiteral("globe"), text, QSize(18, 18), devicePixelRatioF()));
    for (const QPointer<QAction> &action : std::as_const(m_toolBarActions)) {
        if (action)
            action->setIcon(SymbolIcon::icon(action->property("tqSymbol").toString(),
                                             palette().color(QPalette::ButtonText)));
    }
}

} // namespace tq
