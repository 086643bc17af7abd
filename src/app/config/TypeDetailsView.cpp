#include "TypeDetailsView.h"

#include "TranslationDetailsView.h"

#include "config/TypeNameTable.h"
#include "model/Changelog.h"
#include "model/ChangeSignal.h"
#include "model/Languages.h"
#include "model/TypeTranslation.h"
#include "style/Fonts.h"
#include "style/MenuTypeAhead.h"
#include "style/SymbolIcon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

struct TypeDetailsView::Watch
{
    Subscription subscription;
    bool queued = false;
};

TypeDetailsView::TypeDetailsView(std::shared_ptr<Changelog> changelog, TypeEnum type, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_type(type), m_watch(std::make_unique<Watch>())
{
    setObjectName(QStringLiteral("typeDetails"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);

    auto *header = new QHBoxLayout;
    m_title = new QLabel(type.emoji() + QLatin1Char(' ') + type.title(), this);
    m_title->setFont(Fonts::font(Fonts::kTitle, 24));
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addTypeLanguage"));
    m_add->setText(tr("Add"));
    m_add->setAccessibleName(tr("Add Language"));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setFixedWidth(120);
    m_add->setMenu(new QMenu(m_add));
    MenuTypeAhead::install(m_add->menu());
    connect(m_add->menu(), &QMenu::aboutToShow, this, &TypeDetailsView::rebuildMenu);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_add);
    column->addLayout(header);

    auto *list = new QWidget;
    m_rowsLayout = new QVBoxLayout(list);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->addStretch(1);
    auto *area = new QScrollArea(this);
    area->setWidget(list);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(area, 1);

    if (const TypeLocalizationsPtr table = m_changelog->typesLocalizations()) {
        // The table announces a change before making it: look once it is made.
        QPointer<TypeDetailsView> self(this);
        m_watch->subscription = table->objectWillChange.connect([self] {
            if (!self || self->m_watch->queued)
                return;
            self->m_watch->queued = true;
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (!self)
                        return;
                    self->m_watch->queued = false;
                    self->sync();
                },
                Qt::QueuedConnection);
        });
    }
    connect(m_changelog.get(), &Changelog::contentChanged, this, &TypeDetailsView::sync);
    updateColors();
    sync();
}

TypeDetailsView::~TypeDetailsView() = default;

void TypeDetailsView::addTypeLanguage(qsizetype position)
{
    const TypeLocalizationsPtr table = m_changelog->typesLocalizations();
    if (table && TypeNameTable::addLanguage(*table, m_type, position) > 0)
        emit m_changelog->contentChanged();
    sync();
}

void TypeDetailsView::rebuildMenu()
{
    QMenu *menu = m_add->menu();
    menu->clear();
    const TypeLocalizationsPtr table = m_changelog->typesLocalizations();
    if (!table)
        return;
    const QList<TypeNameTable::Language> languages = TypeNameTable::addableLanguages(*table, m_type);
    for (qsizetype i = 0; i < languages.size(); ++i) {
        const QString name = languageDisplayName(languages.at(i).first)
                                 .value_or(QCoreApplication::translate("tq::TypeDetailsView", "Script not found"));
        QAction *action = menu->addAction(name);
        action->setData(languages.at(i).first);
        connect(action, &QAction::triggered, this, [this, i] { addTypeLanguage(i); });
    }
}

void TypeDetailsView::sync()
{
    const TypeLocalizationsPtr table = m_changelog->typesLocalizations();
    const TypeLocalizationListCodable::TypeList entries = table ? table->entries(m_type) : TypeLocalizationListCodable::TypeList();
    QList<TranslationDetailsView *> rows;
    QList<TranslationDetailsView *> old = m_rows;
    for (const TypeTranslationPtr &entry : entries) {
        if (!entry)
            continue;
        const auto found = std::find_if(old.begin(), old.end(), [&entry](auto *row) { return row->entry() == entry; });
        if (found != old.end()) {
            rows.append(*found);
            old.erase(found);
        } else {
            rows.append(new TranslationDetailsView(m_changelog, entry, m_rowsLayout->parentWidget()));
        }
    }
    for (TranslationDetailsView *gone : old) {
        gone->hide();
        m_rowsLayout->removeWidget(gone);
        gone->deleteLater();
    }
    m_rows = rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rowsLayout->indexOf(m_rows.at(i)) != i) {
            m_rowsLayout->removeWidget(m_rows.at(i));
            m_rowsLayout->insertWidget(i, m_rows.at(i));
        }
        m_rows.at(i)->show();
    }
}

void TypeDetailsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateColors();
}

void TypeDetailsView::updateColors()
{
    m_add->setIcon(SymbolIcon::icon(QStringLiteral("globe"), palette().color(QPalette::ButtonText)));
}

} // namespace tq
