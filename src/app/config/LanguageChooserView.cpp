#include "LanguageChooserView.h"

#include "config/LanguageChoices.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Languages.h"
#include "platform/Logger.h"
#include "shell/MenuText.h"
#include "style/ColorRegistry.h"
#include "style/MenuTypeAhead.h"
#include "style/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidgetAction>

namespace tq {

namespace {
constexpr int kWidth = 80;
constexpr qreal kCornerRadius = 12;

QString scriptNotFound() { return QCoreApplication::translate("tq::LanguageChooserView", "Script not found"); }
} // namespace

LanguageChooserView::LanguageChooserView(std::shared_ptr<Changelog> changelog, TranslationsGetter translations,
                                         LocalizationAction localizationAction, QWidget *parent)
    : QToolButton(parent), m_changelog(std::move(changelog)), m_translations(std::move(translations)),
      m_action(std::move(localizationAction))
{
    setObjectName(QStringLiteral("language-chooser-menu"));
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFixedWidth(kWidth);
    setMenu(new QMenu(this));
    MenuTypeAhead::install(menu());
    menu()->setObjectName(QStringLiteral("language-chooser-list"));
    connect(menu(), &QMenu::aboutToShow, this, &LanguageChooserView::rebuildMenu);
    connect(this, &QToolButton::clicked, this, &LanguageChooserView::addOfferedLanguage);
    if (m_changelog) {
        connect(m_changelog.get(), &Changelog::contentChanged, this, &LanguageChooserView::refresh);
        connect(m_changelog.get(), &Changelog::viewStateChanged, this, &LanguageChooserView::refresh);
    }
    refresh();
}

QString LanguageChooserView::offeredLanguage() const
{
    if (!m_changelog)
        return {};
    return LanguageChoices::offeredLanguage(*m_changelog->config(), m_translations ? m_translations() : LocalizationList());
}

void LanguageChooserView::addOfferedLanguage()
{
    if (!m_changelog)
        return;
    // Without a language in use there is nothing to offer yet: the click
    // leads to the list, where the first one is chosen.
    if (LanguageChoices::languagesInUse(*m_changelog->config()).isEmpty()) {
        openMenu();
        return;
    }
    const QString code = offeredLanguage();
    if (code == m_changelog->config()->defaultLangLocale())
        return;
    if (m_action)
        m_action(code);
    emit m_changelog->contentChanged();
    refresh();
    emit m_changelog->contentChanged();
}

void LanguageChooserView::chooseLanguage(const QString &code)
{
    if (!m_changelog)
        return;
    const LocalizationList translations = m_translations ? m_translations() : LocalizationList();
    if (!LanguageChoices::isChoosable(*m_changelog->config(), translations, code))
        return;
    if (m_action)
        m_action(code);
    sendChange();
    refresh();
    sendChange();
}

void LanguageChooserView::sendChange()
{
    Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    emit m_changelog->contentChanged();
}

void LanguageChooserView::refresh()
{
    const QString offered = offeredLanguage();
    const bool adds = m_changelog && offered != m_changelog->config()->defaultLangLocale();
    setText(adds ? offered : QString());
    setToolButtonStyle(adds ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    setIcon(SymbolIcon::icon(QStringLiteral("plus"), palette().color(QPalette::ButtonText)));
    const QString name = adds ? languageDisplayName(offered).value_or(offered) : QString();
    const QString accessible = adds ? tr("Add %1 translation").arg(name) : tr("Add translation");
    if (accessibleName() != accessible)
        setAccessibleName(accessible);
    const QString help = tr("Click to add the next missing translation; open the menu to choose a language.");
    const QString description = m_subject.isEmpty() ? help : tr("Adds a translation of %1. %2").arg(m_subject, help);
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

void LanguageChooserView::setSubject(const QString &subject)
{
    if (subject == m_subject)
        return;
    m_subject = subject;
    refresh();
}

void LanguageChooserView::rebuildMenu()
{
    QMenu *items = menu();
    items->clear();
    if (!m_changelog)
        return;
    const Config &config = *m_changelog->config();
    const LocalizationList translations = m_translations ? m_translations() : LocalizationList();
    const qsizetype inUse = LanguageChoices::languagesInUse(config).size();
    const QList<LanguageChoices::Entry> entries = LanguageChoices::menuEntries(config, translations);
    const QColor red = ColorRegistry::color(QStringLiteral("KL_Red"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i == inUse)
            items->addSeparator();
        const LanguageChoices::Entry &entry = entries.at(i);
        const QString name = entry.displayName.value_or(scriptNotFound());
        QAction *action = nullptr;
        if (entry.inTrash) {
            // A translation in the trash: its name in red beside the trash
            // symbol; it cannot be chosen again.
            auto *widgetAction = new QWidgetAction(items);
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(8, 4, 8, 4);
            layout->setSpacing(4);
            auto *symbol = new QLabel(row);
            symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("trash"), red, QSize(14, 14), devicePixelRatioF()));
            auto *label = new QLabel(name, row);
            label->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
            layout->addWidget(symbol);
            layout->addWidget(label, 1);
            row->setAccessibleName(tr("%1 (in the trash)").arg(name));
            widgetAction->setDefaultWidget(row);
            widgetAction->setText(tr("%1 (in the trash)").arg(name));
            items->addAction(widgetAction);
            action = widgetAction;
        } else {
            action = items->addAction(MenuText::escaped(name));
        }
        action->setObjectName(QStringLiteral("language-chooser-lang-") + name);
        action->setData(entry.code);
        action->setEnabled(entry.enabled);
        const QString code = entry.code;
        connect(action, &QAction::triggered, this, [this, code] { chooseLanguage(code); });
    }
}

QSize LanguageChooserView::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    size.setWidth(kWidth);
    size.setHeight(qMax(size.height(), 24));
    return size;
}

void LanguageChooserView::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ColorRegistry::color(QStringLiteral("OV_Gold")));
    pen.setWidthF(1.0);
    painter.setPen(pen);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = qMin(kCornerRadius, frame.height() / 2);
    painter.drawRoundedRect(frame, radius, radius);
}

void LanguageChooserView::openMenu()
{
    QMetaObject::invokeMethod(this, &QToolButton::showMenu, Qt::QueuedConnection);
}

void LanguageChooserView::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_Menu) {
        openMenu();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void LanguageChooserView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openMenu();
        event->accept();
        return;
    }
    QToolButton::contextMenuEvent(event);
}

void LanguageChooserView::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace tq
