#include "SettingsGeneralView.h"

#include "SettingsTab.h"

#include "config/BaseLanguage.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Languages.h"
#include "platform/UserDefaults.h"
#include "style/MenuTypeAhead.h"
#include "style/SymbolIcon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

namespace {
QString nameOf(const QString &code)
{
    return languageDisplayName(code).value_or(QCoreApplication::translate("tq::SettingsGeneralView", "Script not found"));
}
} // namespace

SettingsGeneralView::SettingsGeneralView(std::shared_ptr<Changelog> changelog, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog))
{
    setObjectName(QStringLiteral("generalSettings"));
    setWindowTitle(tr("General"));
    auto *column = new QVBoxLayout(this);
    column->addSpacing(32);
    column->addStretch(1);

    auto *row = new QWidget(this);
    row->setToolTip(tr("The default language is set here. The corresponding translations are then created for other "
                       "languages. In most cases, the language for apps is English."));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 16, 16, 16);
    //: General settings base language title
    auto *label = new QLabel(tr("Base Language"), row);
    m_menu = new QToolButton(row);
    m_menu->setObjectName(QStringLiteral("baseLanguageMenu"));
    m_menu->setAccessibleName(tr("Base Language"));
    m_menu->setAccessibleDescription(tr("Choose the app base language"));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_menu->setFixedWidth(240);
    m_menu->setMenu(new QMenu(m_menu));
    MenuTypeAhead::install(m_menu->menu());
    label->setBuddy(m_menu);
    connect(m_menu->menu(), &QMenu::aboutToShow, this, &SettingsGeneralView::rebuildMenu);
    line->addWidget(label);
    line->addWidget(m_menu);
    line->addStretch(1);
    column->addWidget(row);
    column->addStretch(2);

    if (m_changelog) {
        connect(m_changelog.get(), &Changelog::contentChanged, this, &SettingsGeneralView::refresh);
        connect(m_changelog.get(), &Changelog::viewStateChanged, this, &SettingsGeneralView::refresh);
    }
    refresh();
    // Once the window has put the page into its tab.
    QMetaObject::invokeMethod(this, [this] { setSettingsTabIcon(this, QStringLiteral("gearshape.fill")); },
                              Qt::QueuedConnection);
}

void SettingsGeneralView::chooseBaseLanguage(qsizetype position)
{
    if (m_changelog)
        BaseLanguage::choose(*m_changelog, position);
    refresh();
}

void SettingsGeneralView::rebuildMenu()
{
    QMenu *menu = m_menu->menu();
    menu->clear();
    if (!m_changelog)
        return;
    const QList<LanguageInfoPtr> choices = BaseLanguage::choices(*m_changelog->config());
    const QString current = UserDefaults::standard().defaultLangLocale();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        QAction *action = menu->addAction(nameOf(choices.at(i)->locale()));
        action->setData(choices.at(i)->locale());
        action->setCheckable(true);
        action->setChecked(choices.at(i)->locale() == current);
        connect(action, &QAction::triggered, this, [this, i] { chooseBaseLanguage(i); });
    }
}

void SettingsGeneralView::refresh()
{
    const QString name = nameOf(UserDefaults::standard().defaultLangLocale());
    m_menu->setText(name);
    m_menu->setIcon(SymbolIcon::icon(QStringLiteral("globe"), palette().color(QPalette::ButtonText)));
    setSettingsTabIcon(this, QStringLiteral("gearshape.fill"));
}

void SettingsGeneralView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void SettingsGeneralView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setSettingsTabIcon(this, QStringLiteral("gearshape.fill"));
}

} // namespace tq
