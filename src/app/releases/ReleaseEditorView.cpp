#include "ReleaseEditorView.h"

#include "AddReleaseView.h"
#include "ChangeListRowView.h"
#include "ModelWatch.h"
#include "ReleaseStyle.h"
#include "TQChangeTextEditor.h"
#include "TranslationWidgets.h"
#include "VersionEditorView.h"

#include "git/CommitSelector.h"
#include "publish/DialogFileChooser.h"

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Version.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"
#include "releases/EditPause.h"
#include "releases/ReleaseConversion.h"
#include "releases/ReleaseEdits.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/Divider.h"
#include "shell/DocumentWindow.h"
#include "shell/MenuText.h"
#include "style/FocusOrder.h"
#include "style/FocusPlate.h"
#include "style/Fonts.h"
#include "style/ImageAssets.h"
#include "style/TabKeys.h"
#include "shell/SharedState.h"
#include "style/SymbolIcon.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace tq {

namespace {

QLabel *paneTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Fonts::font(Fonts::kTitle, 20));
    return label;
}

// A cheap guess of a change row's height, before it is made: the main line,
// the second line when it shows something, and the translations' least height.
int estimatedRowHeight(const Change &change)
{
    const bool second = !change.commit().isEmpty() || change.category() || !change.tags().isEmpty();
    return 36 + (second ? 22 : 0) + int(std::min<qsizetype>(125, 25 * change.translations().size()));
}

} // namespace

ReleaseEditorView::ReleaseEditorView(const PanelContext &context, ReleasePtr release, QWidget *parent)
    : QWidget(parent), m_context(context), m_changelog(context.changelog), m_release(std::move(release)),
      m_watch(new ModelWatch([this]() { refresh(); }, this))
{
    setObjectName(QStringLiteral("releaseEditor"));
    m_trashShow = m_context.shared ? &m_context.shared->trashShowState : nullptr;
    build();
    m_watch->watch(m_release->objectWillChange);
    if (m_trashShow)
        connect(m_trashShow, &TrashShowState::trashShowChanged, this, [this]() {
            syncRows();
            syncTranslations();
            orderFocus();
        });
    // Restoring a translation or a change is announced by the changelog only.
    connect(m_changelog.get(), &Changelog::contentChanged, m_watch, &ModelWatch::schedule);
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &ReleaseEditorView::applyColors);
    m_knownChangeCount = int(m_release->changes().size());
    refresh();
}

ReleaseEditorView::~ReleaseEditorView() = default;

bool ReleaseEditorView::trashShow() const { return m_trashShow && m_trashShow->trashShow(); }

void ReleaseEditorView::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    m_headerLayout = new QVBoxLayout;
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_headerLayout);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    root->addWidget(split, 1);

    // The description pane.
    auto *descriptionPane = new QWidget(split);
    descriptionPane->setMinimumHeight(200);
    // Its language chooser reads like those of the change rows: the pane
    // says what it adds to.
    descriptionPane->setAccessibleName(tr("Release Description"));
    auto *description = new QVBoxLayout(descriptionPane);
    description->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    auto *descriptionTitle = paneTitle(tr("Release Description"), descriptionPane);
    m_titles.append(descriptionTitle);
    titleRow->addWidget(descriptionTitle);
    titleRow->addStretch(1);
    // The editor's current release, also after it shows another one.
    m_chooser = TranslationWidgets::languageChooser(
        m_changelog, [this]() { return m_release->translations(); },
        [this](const QString &code) {
            const ReleasePtr release = m_release;
            release->addTranslation(code, *m_changelog);
            release->objectWillChange.send();
        },
        descriptionPane);
    titleRow->addWidget(m_chooser);
    description->addLayout(titleRow);
    m_description = new QPlainTextEdit(descriptionPane);
    m_description->setObjectName(QStringLiteral("releaseDescription"));
    m_description->setAccessibleName(tr("Release Description"));
    m_description->setPlainText(m_release->content());
    m_description->setFrameShape(QFrame::NoFrame);
    m_descriptionPlate = FocusPlate::attach(m_description);
    TabKeys::install(m_description, TabKeys::Mode::MoveFocus);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this]() {
        const QString text = m_description->toPlainText();
        if (text == m_release->content())
            return;
        m_release->setContent(text);
        EditPause::of(*m_changelog)->textChanged(m_release->id().toString(), m_release->unreleased()
                                                                                 ? QStringLiteral("UnRelease content changed.")
                                                                                 : QStringLiteral("Release content changed."));
    });
    description->addWidget(m_description, 1);
    auto *translationsScroll = new QScrollArea(descriptionPane);
    translationsScroll->setWidgetResizable(true);
    translationsScroll->setFrameShape(QFrame::NoFrame);
    // Tab goes through the translations, which the list scrolls into view;
    // the list itself is no stop of its own.
    translationsScroll->setFocusPolicy(Qt::NoFocus);
    auto *translations = new QWidget(translationsScroll);
    m_translationsLayout = new QVBoxLayout(translations);
    m_translationsLayout->setContentsMargins(0, 0, 0, 0);
    m_translationsLayout->addStretch(1);
    translationsScroll->setWidget(translations);
    translationsScroll->setMaximumHeight(200);
    description->addWidget(translationsScroll);
    split->addWidget(descriptionPane);

    // The changes pane.
    auto *changesPane = new QWidget(split);
    changesPane->setMinimumHeight(200);
    auto *changes = new QVBoxLayout(changesPane);
    changes->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    m_all = new QCheckBox(tr("All"), changesPane);
    m_all->setObjectName(QStringLiteral("allChanges"));
    m_all->setToolTip(tr("Select all changes"));
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        ReleaseEdits::setAllSelected(m_release, on);
        for (ChangeListRowView *row : std::as_const(m_rows))
            row->refresh();
    });
    header->addWidget(m_all);
    header->addSpacing(32);
    auto *changesTitle = paneTitle(tr("Release Changes"), changesPane);
    m_titles.append(changesTitle);
    header->addWidget(changesTitle);
    m_count = new QLabel(changesPane);
    m_count->setObjectName(QStringLiteral("changeCount"));
    header->addWidget(m_count);
    header->addStretch(1);
    m_commit = new QToolButton(changesPane);
    m_commit->setObjectName(QStringLiteral("commitSelectorButton"));
    m_commit->setAutoRaise(true);
    m_commit->setIconSize(QSize(24, 24));
    m_commit->setToolTip(tr("Open the commit selector to add commits as change entry. '%1'")
                             .arg(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_C).toString(QKeySequence::NativeText)));
    m_commit->setAccessibleName(tr("Open the commit selector"));
    connect(m_commit, &QToolButton::clicked, this, &ReleaseEditorView::openCommitSelector);
    auto *commitKey = new QShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_C), this);
    commitKey->setContext(Qt::WindowShortcut);
    connect(commitKey, &QShortcut::activated, this, &ReleaseEditorView::openCommitSelector);
    header->addWidget(m_commit);
    m_addMenu = new QToolButton(changesPane);
    m_addMenu->setObjectName(QStringLiteral("addChangeMenu"));
    m_addMenu->setAutoRaise(true);
    m_addMenu->setPopupMode(QToolButton::InstantPopup);
    m_addMenu->setToolTip(tr("Add a change"));
    m_addMenu->setAccessibleName(tr("Add a change"));
    m_addMenu->setFixedWidth(40);
    auto *menu = new QMenu(m_addMenu);
    for (const TypeEnum &type : TypeEnum::allCases()) {
        QAction *item = menu->addAction(MenuText::changeTypeItem(type));
        item->setObjectName(QStringLiteral("addChange_%1").arg(type.rawValue()));
        connect(item, &QAction::triggered, this, [this, type]() { ReleaseEdits::addChange(*m_changelog, m_release, type); });
    }
    m_addMenu->setMenu(menu);
    header->addWidget(m_addMenu);
    changes->addLayout(header);
    changes->addWidget(makeDivider(changesPane));
    m_changesScroll = new QScrollArea(changesPane);
    m_changesScroll->setObjectName(QStringLiteral("changeList"));
    m_changesScroll->setWidgetResizable(true);
    m_changesScroll->setFrameShape(QFrame::NoFrame);
    m_changesScroll->setFocusPolicy(Qt::NoFocus);
    auto *list = new QWidget(m_changesScroll);
    m_rowsLayout = new QVBoxLayout(list);
    m_rowsLayout->setContentsMargins(0, 0, 4, 0);
    m_rowsLayout->setSpacing(2);
    m_rowsLayout->addStretch(1);
    // Rows left for later are made once the list has been painted.
    list->installEventFilter(this);
    m_changesScroll->setWidget(list);
    changes->addWidget(m_changesScroll, 1);
    split->addWidget(changesPane);
    split->setSizes({220, 500});
    applyColors();
}

void ReleaseEditorView::buildHeader()
{
    m_focusOrderStale = true;
    m_unreleasedForm = m_release->unreleased();
    if (m_header) {
        m_header->hide();
        m_header->deleteLater();
    }
    m_versionEditor = nullptr;
    m_convert = nullptr;
    m_header = new QWidget(this);
    auto *layout = new QVBoxLayout(m_header);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stateBar = new QWidget(m_header);
    m_stateBar->setObjectName(QStringLiteral("stateBar"));
    m_stateBar->setFixedHeight(8);
    layout->addWidget(m_stateBar);
    if (m_unreleasedForm) {
        auto *row = new QHBoxLayout;
        auto *title = new QLabel(tr("Unreleased"), m_header);
        QFont font = Fonts::font(Fonts::kGlory, 24);
        font.setBold(true);
        title->setFont(font);
        title->setContentsMargins(8, 8, 8, 8);
        title->setObjectName(QStringLiteral("unreleasedTitle"));
        row->addWidget(title);
        row->addStretch(1);
        m_convert = new QPushButton(tr("Convert to released"), m_header);
        m_convert->setObjectName(QStringLiteral("convertButton"));
        m_convert->setToolTip(tr("Convert selected changes to a release."));
        connect(m_convert, &QPushButton::clicked, this, &ReleaseEditorView::startConversion);
        row->addWidget(m_convert);
        layout->addLayout(row);
    } else {
        m_versionEditor = new VersionEditorView(m_changelog, m_release, m_header);
        layout->addWidget(m_versionEditor);
    }
    layout->addWidget(makeDivider(m_header));
    m_headerLayout->addWidget(m_header);
    applyColors();
}

QList<ChangeListRowView *> ReleaseEditorView::rows()
{
    makeWaitingRows();
    return m_rows;
}

void ReleaseEditorView::setRelease(ReleasePtr release)
{
    if (!release || release == m_release)
        return;
    m_release = std::move(release);
    m_watch->clear();
    m_watch->watch(m_release->objectWillChange);
    // Not an added change: the list is not scrolled to its end.
    m_knownChangeCount = int(m_release->changes().size());
    {
        const QSignalBlocker blocker(m_all);
        m_all->setChecked(false);
    }
    {
        // Always set anew: the undo history belongs to the previous release.
        const QSignalBlocker blocker(m_description);
        m_description->setPlainText(m_release->content());
    }
    if (m_versionEditor && !m_release->unreleased())
        m_versionEditor->setRelease(m_release);
    m_translationsKey.clear();
    TranslationWidgets::refreshLanguageChooser(m_chooser);
    refresh();
    applyDescriptionStyle();
    m_changesScroll->verticalScrollBar()->setValue(0);
}

AddReleaseView *ReleaseEditorView::convertSheet() const { return m_sheet; }

void ReleaseEditorView::refresh()
{
    if (!m_header || m_release->unreleased() != m_unreleasedForm)
        buildHeader();
    // The state bar follows the head and published flags.
    QString bar;
    QString help;
    if (m_release->unreleased()) {
        bar = QStringLiteral("OV_Pale");
        help = tr("Unreleased");
    } else if (m_release->isHeadOfReleases()) {
        bar = m_release->unpublished() ? QStringLiteral("KL_Orange") : QStringLiteral("OV_Malachite");
        help = m_release->unpublished() ? tr("Unpublished Head of Releases") : tr("Head of Releases");
    }
    m_stateBar->setProperty("tqColorName", bar);
    paintStateBar();
    m_stateBar->setToolTip(help);

    if (m_description->toPlainText() != m_release->content()) {
        const QSignalBlocker blocker(m_description);
        m_description->setPlainText(m_release->content());
    }
    m_count->setText(ReleaseStyle::changeCount(m_release->changes().size()));
    syncTranslations();
    const int count = int(m_release->changes().size());
    // An added change is shown at once, wherever it is: it takes the focus.
    syncRows(count > m_knownChangeCount ? RowMaking::All : RowMaking::ScreenfulFirst);
    orderFocus();

    if (count != m_knownChangeCount) {
        // One blank change more: one the user just added, to type its text.
        const bool added = count > m_knownChangeCount;
        m_knownChangeCount = count;
        const ChangePtr last = m_release->changes().isEmpty() ? nullptr : m_release->changes().last();
        if (m_unreleasedForm)
            Logger::global().debug(QStringLiteral("set changeFocused to: %1")
                                       .arg(QStringLiteral("Optional(Focusable.row(id: %1))")
                                                .arg((last ? last->id() : QUuid::createUuid()).toString(QUuid::WithoutBraces).toUpper())));
        for (ChangeListRowView *row : std::as_const(m_rows)) {
            if (last && row->change() == last) {
                const bool typeNext = added && last->content().isEmpty() && !last->trash();
                // After the layout has placed the new row.
                QTimer::singleShot(0, this, [this, typeNext, row = QPointer<ChangeListRowView>(row)]() {
                    if (!row)
                        return;
                    m_changesScroll->ensureWidgetVisible(row, 0, 0);
                    if (typeNext && row->isVisible())
                        row->textEditor()->startEditing();
                });
            }
        }
    }
}

int ReleaseEditorView::screenfulHeight() const
{
    // The list's own height once it has one; before its first layout, the
    // share of the window the changes pane is given.
    const QWidget *viewport = m_changesScroll->viewport();
    if (m_changesScroll->isVisible() && viewport->height() > 0)
        return viewport->height();
    return std::max(320, window()->height() * 2 / 3);
}

void ReleaseEditorView::makeWaitingRows()
{
    m_rowsQueued = false;
    if (!m_rowsWaiting)
        return;
    syncRows(RowMaking::All);
    orderFocus();
}

bool ReleaseEditorView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_rowsWaiting && !m_rowsQueued && watched == m_changesScroll->widget()) {
        // The frame being painted reaches the screen before this runs.
        m_rowsQueued = true;
        QTimer::singleShot(0, this, &ReleaseEditorView::makeWaitingRows);
    }
    return QWidget::eventFilter(watched, event);
}

void ReleaseEditorView::syncRows(RowMaking making)
{
    const bool show = trashShow();
    QList<ChangeListRowView *> rows;
    QHash<const Change *, ChangeListRowView *> existing;
    for (ChangeListRowView *row : std::as_const(m_rows))
        existing.insert(row->change().get(), row);
    QList<ChangePtr> shown;
    for (const ChangePtr &change : m_release->changes()) {
        if (change && (!change->trash() || show))
            shown.append(change);
    }
    // Rows keep their change where they can; the others show the changes
    // left over (another release was chosen), and only the difference is
    // made or dropped.
    QList<ChangeListRowView *> spare;
    for (ChangeListRowView *row : std::as_const(m_rows)) {
        if (!shown.contains(row->change()))
            spare.append(existing.take(row->change().get()));
    }
    const int screenful = making == RowMaking::All ? std::numeric_limits<int>::max() : screenfulHeight();
    int above = 0;
    bool waiting = false;
    for (const ChangePtr &change : std::as_const(shown)) {
        ChangeListRowView *row = existing.take(change.get());
        if (!row && !spare.isEmpty()) {
            row = spare.takeFirst();
            row->setChange(change, m_release);
        }
        if (!row && above >= screenful) {
            waiting = true;
            continue;
        }
        if (!row)
            row = new ChangeListRowView(m_changelog, change, m_release, m_trashShow, m_changesScroll->widget());
        above += estimatedRowHeight(*change);
        rows.append(row);
    }
    m_rowsWaiting = waiting;
    for (ChangeListRowView *row : std::as_const(spare))
        existing.insert(row->change().get(), row);
    for (ChangeListRowView *row : std::as_const(existing)) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        // A row may be in the middle of its own action.
        row->deleteLater();
    }
    if (rows == m_rows)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        if (m_rowsLayout->indexOf(rows[i]) != i) {
            m_rowsLayout->removeWidget(rows[i]);
            m_rowsLayout->insertWidget(i, rows[i]);
        }
        rows[i]->show();
    }
    m_rows = rows;
    m_focusOrderStale = true;
}

void ReleaseEditorView::orderFocus()
{
    // Rows and the header made after the window was up joined the end of its
    // Tab order: Tab goes through them where they are shown again.
    if (!m_focusOrderStale)
        return;
    m_focusOrderStale = false;
    FocusOrder::followReading(this);
}

bool ReleaseEditorView::focusNextPrevChild(bool next)
{
    FocusOrder::followReading(this);
    return QWidget::focusNextPrevChild(next);
}

void ReleaseEditorView::syncTranslations()
{
    const bool show = trashShow();
    QString key = show ? QStringLiteral("T") : QStringLiteral("F");
    for (const LocalizationPtr &t : m_release->translations()) {
        if (t)
            key += t->id().toString() + (t->trash() ? QLatin1Char('x') : QLatin1Char('o'));
    }
    if (key == m_translationsKey)
        return;
    m_translationsKey = key;
    m_focusOrderStale = true;
    for (QWidget *row : std::as_const(m_translationRows)) {
        m_translationsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_translationRows.clear();
    auto changelog = m_changelog;
    auto release = m_release;
    int position = 0;
    for (const LocalizationPtr &translation : m_release->translations()) {
        if (!translation || (translation->trash() && !show))
            continue;
        QWidget *row = TranslationWidgets::translationRow(
            m_changelog, translation, true, [](const LocalizationPtr &t) { t->setTrash(true); }, m_translationsLayout->parentWidget());
        m_translationsLayout->insertWidget(position++, row);
        m_translationRows.append(row);
        if (translation->trash()) {
            QWidget *bar = TranslationWidgets::trashedEntryBar(
                [changelog, release, translation]() { ReleaseEdits::deleteTranslationPermanently(*changelog, release, translation); },
                [changelog, translation]() { ReleaseEdits::restoreTranslation(*changelog, translation); },
                m_translationsLayout->parentWidget());
            m_translationsLayout->insertWidget(position++, bar);
            m_translationRows.append(bar);
        }
    }
}

void ReleaseEditorView::startConversion()
{
    if (m_sheet)
        return;
    QWidget *parent = m_context.window ? static_cast<QWidget *>(m_context.window) : window();
    // The conversion acts on the document and the release this editor
    // shows, whatever happens to the editor while the sheet is open.
    m_sheet = AddReleaseView::present(parent, m_changelog,
                                      [changelog = m_changelog, release = m_release](NextVersion type, VersionPtr version) {
                                          if (type == NextVersion::Cancelled || !version) {
                                              Logger::global().info(QStringLiteral("next release cancelled"));
                                              return;
                                          }
                                          ReleaseConversion::convert(*changelog, release, *version);
                                      });
}

void ReleaseEditorView::openCommitSelector()
{
    const ConfigPtr config = m_changelog->config();
    if (!config->gitPath()) {
        // The same chooser as the commit selector's "Repository" button; the
        // stored folder is part of the document.
        DialogFileChooser chooser(this);
        const ChangelogPtr changelog = m_changelog;
        if (!chooseRepositoryFolder(chooser, *changelog))
            return;
        emit changelog->contentChanged();
    }
    if (m_unreleasedForm)
        Logger::global().debug(QStringLiteral(" start commit selector 1"));
    ReleaseEdits::openCommitSelector(*m_changelog, m_release);
}

void ReleaseEditorView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void ReleaseEditorView::applyColors()
{
    const QColor window = palette().color(QPalette::Window);
    const QColor label = ReleaseStyle::textOn(QStringLiteral("TQ_Label"), window);
    for (QLabel *title : std::as_const(m_titles))
        ReleaseStyle::setTextColor(title, label);
    m_commit->setIcon(QIcon(ImageAssets::pixmap(QStringLiteral("commit"), QSize(24, 24), devicePixelRatioF(), label)));
    m_addMenu->setIcon(SymbolIcon::icon(QStringLiteral("plus"), palette().color(QPalette::ButtonText)));
    if (m_header) {
        if (auto *title = m_header->findChild<QLabel *>(QStringLiteral("unreleasedTitle")))
            ReleaseStyle::setTextColor(title, ReleaseStyle::textOn(QStringLiteral("TQ_State"), window));
        paintStateBar();
    }
    if (m_convert)
        ReleaseStyle::tintButton(m_convert, QStringLiteral("OV_Indigo"), QStringLiteral("arrow.triangle.merge"));
    applyDescriptionStyle();
}

void ReleaseEditorView::paintStateBar()
{
    // The bar's colour is its background; no colour leaves it clear.
    const QString bar = m_stateBar->property("tqColorName").toString();
    m_stateBar->setAutoFillBackground(!bar.isEmpty());
    if (bar.isEmpty())
        return;
    QPalette colors = m_stateBar->palette();
    colors.setColor(QPalette::Window, ColorRegistry::color(bar));
    m_stateBar->setPalette(colors);
}

void ReleaseEditorView::applyDescriptionStyle()
{
    const bool dark = Appearance::instance().scheme() == ColorScheme::Dark;
    UserDefaults &defaults = UserDefaults::standard();
    QString textName = dark ? QStringLiteral("OV_Navy") : QStringLiteral("OV_Pale");
    QString backName = dark ? QStringLiteral("OV_Pale") : QStringLiteral("OV_Navy");
    QFont font = m_description->font();
    if (m_release->unreleased()) {
        textName = defaults.editFontColor().value_or(textName);
        backName = defaults.editBackColor().value_or(backName);
        font = Fonts::font(defaults.editFontFamily(), defaults.editFontSize());
    } else {
        font = QFont();
        font.setPixelSize(12);
    }
    m_description->setFont(font);
    const QColor back = ColorRegistry::contains(backName) ? ColorRegistry::color(backName) : QColor(backName);
    const QColor text = ColorRegistry::contains(textName) ? ReleaseStyle::textOn(textName, back) : QColor(textName);
    m_descriptionPlate->setColors(back, text);
}

} // namespace tq
