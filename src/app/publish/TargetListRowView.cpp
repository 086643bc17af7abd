#include "TargetListRowView.h"

#include "BusyIndicator.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Languages.h"
#include "model/PublishTarget.h"
#include "model/Template.h"
#include "platform/Logger.h"
#include "publish/Publisher.h"
#include "publish/PublishSession.h"
#include "shell/MenuText.h"
#include "style/AccessibleRow.h"
#include "style/Appearance.h"
#include "style/PlainToolTip.h"
#include "style/ColorRegistry.h"
#include "style/Fonts.h"
#include "style/SymbolIcon.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

constexpr int kLabelWidth = 80;
constexpr int kBadgeWidth = 48;
constexpr int kBadgeIconSize = 32;

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Wide enough for the longer of the two labels in any language.
    const QFontMetrics metrics(font);
    const int needed = std::max(metrics.horizontalAdvance(TargetListRowView::tr("File Name:")),
                                metrics.horizontalAdvance(TargetListRowView::tr("Destination:")));
    label->setFixedWidth(std::max(kLabelWidth, needed + 6));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *italicLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A borderless button showing a symbol in a named colour.
QToolButton *plainButton(const QString &symbol, const QString &colorName, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(colorName.isEmpty() ? SymbolIcon::themed(symbol) : SymbolIcon::themed(symbol, colorName));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

TargetListRowView::TargetListRowView(const PublisherServices &services, PublishTargetPtr target, QWidget *parent)
    : QFrame(parent), m_services(services), m_target(std::move(target))
{
    m_session = m_services.publisher ? PublishSession::of(*m_services.changelog, *m_services.publisher)
                                     : PublishSession::of(*m_services.changelog);
    build();
    m_targetSubscription = m_target->objectWillChange.connect([this]() { scheduleRefresh(); });
    connect(m_services.changelog.get(), &Changelog::contentChanged, this, &TargetListRowView::scheduleRefresh);
    connect(m_services.changelog.get(), &Changelog::viewStateChanged, this, &TargetListRowView::scheduleRefresh);
    connect(m_session, &PublishSession::publishingChanged, this, &TargetListRowView::scheduleRefresh);
    connect(m_session, &PublishSession::targetActivityChanged, this, [this](const PublishTarget *active) {
        if (active == m_target.get())
            refresh();
    });
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &TargetListRowView::refresh);
    refresh();
}

TargetListRowView::~TargetListRowView() = default;

void TargetListRowView::build()
{
    setObjectName(QStringLiteral("publishTargetRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);

    // Kind badge, or the busy indicator while an action runs.
    m_badge = new QWidget(this);
    m_badge->setFixedWidth(kBadgeWidth);
    auto *badgeLayout = new QHBoxLayout(m_badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    m_badgeIcon = new QLabel(m_badge);
    m_badgeIcon->setAlignment(Qt::AlignCenter);
    m_busy = new BusyIndicator(m_badge);
    m_busy->hide();
    badgeLayout->addWidget(m_badgeIcon, 0, Qt::AlignCenter);
    badgeLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    row->addWidget(m_badge);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    row->addLayout(lines, 1);

    // First line: file name, kind, template, publish switch and button,
    // language and trash.
    auto *first = new QHBoxLayout;
    lines->addLayout(first);
    first->addWidget(boldLabel(tr("File Name:"), this));
    m_fileName = italicLabel(this);
    m_fileName->setToolTip(tr("The filename with extension."));
    first->addWidget(m_fileName);
    first->addStretch(1);
    m_kind = new QLabel(this);
    m_kind->setTextFormat(Qt::PlainText);
    m_kind->setToolTip(tr("The template type."));
    first->addWidget(m_kind);

    m_templateMenu = new QToolButton(this);
    m_templateMenu->setPopupMode(QToolButton::InstantPopup);
    m_templateMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_templateMenu->setFixedWidth(240);
    m_templateMenu->setToolTip(tr("Choose a new template for the destination."));
    m_templateMenu->setMenu(new QMenu(m_templateMenu));
    connect(m_templateMenu->menu(), &QMenu::aboutToShow, this, &TargetListRowView::fillTemplateMenu);
    connect(m_templateMenu->menu(), &QMenu::aboutToShow, this, &TargetListRowView::enterModal);
    connect(m_templateMenu->menu(), &QMenu::aboutToHide, this, &TargetListRowView::leaveModal);
    first->addWidget(m_templateMenu);

    m_publishSwitch = new QCheckBox(tr("Publish"), this);
    QFont bold = m_publishSwitch->font();
    bold.setBold(true);
    m_publishSwitch->setFont(bold);
    m_publishSwitch->setToolTip(tr("Select the target for publishing."));
    m_publishSwitch->setMinimumWidth(100);
    connect(m_publishSwitch, &QCheckBox::clicked, this, &TargetListRowView::setPublishSwitch);
    first->addWidget(m_publishSwitch);

    m_publishButton = plainButton(QStringLiteral("square.and.arrow.up.on.square.fill"), QStringLiteral("TQ_Label"),
                                  tr("Start publishing the changelog document for this target."), this);
    connect(m_publishButton, &QToolButton::clicked, this, &TargetListRowView::publishTarget);
    first->addWidget(m_publishButton);
    first->addSpacing(24);

    m_languageMenu = new QToolButton(this);
    m_languageMenu->setPopupMode(QToolButton::InstantPopup);
    m_languageMenu->setAutoRaise(true);
    m_languageMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_languageMenu->setIcon(SymbolIcon::themed(QStringLiteral("globe")));
    m_languageMenu->setToolTip(tr("Choose the language for this destination."));
    m_languageMenu->setMenu(new QMenu(m_languageMenu));
    connect(m_languageMenu->menu(), &QMenu::aboutToShow, this, &TargetListRowView::fillLanguageMenu);
    connect(m_languageMenu->menu(), &QMenu::aboutToShow, this, &TargetListRowView::enterModal);
    connect(m_languageMenu->menu(), &QMenu::aboutToHide, this, &TargetListRowView::leaveModal);
    first->addWidget(m_languageMenu);

    m_trashButton = plainButton(QStringLiteral("trash"), QStringLiteral("OV_Taupe"), tr("Move the entry to the trash"), this);
    connect(m_trashButton, &QToolButton::clicked, this, &TargetListRowView::removeTarget);
    first->addWidget(m_trashButton);

    // Second line: destination, messages and the destination chooser.
    auto *second = new QHBoxLayout;
    lines->addLayout(second);
    second->addWidget(boldLabel(tr("Destination:"), this));
    m_destination = italicLabel(this);
    m_destination->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_destination->setMinimumWidth(120);
    second->addWidget(m_destination, 2);
    second->addStretch(1);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setObjectName(QStringLiteral("rowMessage"));
    m_message->setFont(Fonts::font(Fonts::kGlory, 12));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    second->addWidget(m_message);
    second->addSpacing(24);
    m_destinationButton = plainButton(QStringLiteral("folder.fill"), QString(),
                                      tr("Open a file chooser to select a new path."), this);
    connect(m_destinationButton, &QToolButton::clicked, this, &TargetListRowView::chooseDestination);
    second->addWidget(m_destinationButton);
}

QColor TargetListRowView::plateColor() const
{
    // White of brightness 0.3 (dark) or 0.85 (light) at half opacity over the window.
    const bool dark = Appearance::instance().scheme() == ColorScheme::Dark;
    const float white = dark ? 0.3f : 0.85f;
    const QColor window = palette().color(QPalette::Window);
    return QColor::fromRgbF(0.5f * white + 0.5f * window.redF(), 0.5f * white + 0.5f * window.greenF(),
                            0.5f * white + 0.5f * window.blueF());
}

void TargetListRowView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::instance().scheme() == ColorScheme::Dark;
    QColor fill = QColor::fromRgbF(dark ? 0.3f : 0.85f, dark ? 0.3f : 0.85f, dark ? 0.3f : 0.85f, 0.5f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, fill);
    QFrame::paintEvent(event);
}

QString TargetListRowView::symbolForKind(const QString &kind)
{
    if (kind == Template::kHTML)
        return QStringLiteral("chart.bar.doc.horizontal.fill");
    if (kind == Template::kMarkdown)
        return QStringLiteral("doc.append.fill");
    if (kind == Template::kRichText)
        return QStringLiteral("doc.richtext.fill");
    if (kind == Template::kText || kind == Template::kPlain || kind == Template::kCustom)
        return QStringLiteral("doc.plaintext.fill");
    return QStringLiteral("doc.text.fill");
}

QString TargetListRowView::colorForKind(const QString &kind)
{
    if (kind == Template::kHTML)
        return QStringLiteral("OV_Malachite");
    if (kind == Template::kMarkdown)
        return QStringLiteral("OV_Gold");
    if (kind == Template::kRichText)
        return QStringLiteral("OV_Navy");
    if (kind == Template::kText)
        return QStringLiteral("OV_Indigo");
    if (kind == Template::kPlain)
        return QStringLiteral("OV_Silver");
    if (kind == Template::kCustom)
        return QStringLiteral("OV_White");
    return QStringLiteral("Charocal");
}

QString TargetListRowView::displayName(const QString &code)
{
    return languageDisplayName(code).value_or(tr("Script not found"));
}

QString TargetListRowView::fileNameText() const
{
    // The name of the file the target writes, when it names one here.
    const std::optional<QUrl> &url = m_target->destinationURL();
    if (url && url->isLocalFile() && !QFileInfo(url->toLocalFile()).fileName().isEmpty())
        return QFileInfo(url->toLocalFile()).fileName();
    const TemplatePtr templ = m_services.changelog->templateWithId(m_target->templateID());
    return m_target->fileName() + QLatin1Char('.') + (templ ? templ->fileType() : QStringLiteral("md"));
}

QString TargetListRowView::destinationText() const
{
    const std::optional<QUrl> &url = m_target->destinationURL();
    if (!url)
        return tr("NO URL");
    return url->isLocalFile() ? url->toLocalFile() : url->toString();
}

QString TargetListRowView::templateMenuText() const
{
    const TemplatePtr templ = m_services.changelog->templateWithId(m_target->templateID());
    return templ ? templ->title() : tr("Template Title");
}

QStringList TargetListRowView::languageCodes() const
{
    const ConfigPtr config = m_services.changelog->config();
    QList<LanguageInfoPtr> languages;
    for (const LanguageInfoPtr &language : config->languages()) {
        if (language && (language->translate() || language->locale() == config->defaultLangLocale()))
            languages.append(language);
    }
    std::stable_sort(languages.begin(), languages.end(), [](const LanguageInfoPtr &a, const LanguageInfoPtr &b) {
        return plainTextLess(a->language(), b->language());
    });
    QStringList codes;
    for (const LanguageInfoPtr &language : languages)
        codes.append(language->locale());
    return codes;
}

namespace {

double luminance(const QColor &color)
{
    return 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
}

} // namespace

void TargetListRowView::updateBadge()
{
    const QString kind = m_target->type();
    const qreal ratio = devicePixelRatioF();
    // The kind's colour, kept distinguishable (3:1) from the row's plate.
    const QColor color = ColorRegistry::readable(ColorRegistry::color(colorForKind(kind)), plateColor(), 3.0);
    const QPixmap symbol = SymbolIcon::pixmap(symbolForKind(kind), color,
                                              QSize(kBadgeIconSize, kBadgeIconSize) * ratio, ratio);

    // A symbol too close to the row's own shade (white or silver kinds) sits
    // on a small plate of the opposite shade, so that it stays visible.
    const QColor window = palette().color(QPalette::Window);
    const bool dark = Appearance::instance().scheme() == ColorScheme::Dark;
    const double rowShade = (luminance(window) + (dark ? 0.3 : 0.85)) / 2;
    QPixmap badge = symbol;
    if (std::abs(luminance(color) - rowShade) < 0.18) {
        const int side = kBadgeIconSize + 8;
        badge = QPixmap(QSize(side, side) * ratio);
        badge.setDevicePixelRatio(ratio);
        badge.fill(Qt::transparent);
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(luminance(color) > 0.5 ? QColor(0x36, 0x45, 0x4F) : QColor(0xF4, 0xF4, 0xF4));
        painter.drawRoundedRect(QRectF(0, 0, side, side), 8, 8);
        painter.drawPixmap(QPointF(4, 4), symbol);
    }
    m_badgeIcon->setPixmap(badge);
    m_badgeIcon->setToolTip(plainToolTip(kind));
    m_badgeIcon->setVisible(!isPublishing());
    m_busy->setVisible(isPublishing());
}

void TargetListRowView::scheduleRefresh()
{
    // Model objects announce a change before it happens: read them afterwards.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, [this]() {
        m_refreshScheduled = false;
        refresh();
    }, Qt::QueuedConnection);
}

void TargetListRowView::refresh()
{
    updateBadge();
    m_fileName->setText(fileNameText());
    m_kind->setText(m_target->type());
    const QString templateText = templateMenuText();
    m_templateMenu->setText(MenuText::escaped(m_templateMenu->fontMetrics().elidedText(templateText, Qt::ElideRight, 220)));
    m_templateMenu->setAccessibleName(templateText);
    m_publishSwitch->setChecked(m_target->publish());
    m_languageMenu->setText(displayName(m_target->language()));
    const QString destination = destinationText();
    m_destination->setText(destination);
    m_destination->setToolTip(plainToolTip(destination));
    // Every destination has the same switches and buttons: a screen reader
    // tells them apart by the row it announces around them.
    AccessibleRow::setSubject(this, tr("Destination %1, %2").arg(m_fileName->text(), destination));

    const QString messages = this->messages();
    m_message->setText(messages.trimmed());
    // Text on the pale plate keeps the light appearance's colours, which are
    // the readable pair on it in either appearance.
    const QColor pale = ColorRegistry::color(QStringLiteral("OV_Pale"), ColorScheme::Light);
    const QColor indigo = ColorRegistry::color(QStringLiteral("OV_Indigo"), ColorScheme::Light);
    m_message->setStyleSheet(messages.isEmpty()
                                 ? QStringLiteral("QLabel { background: transparent; padding: 2px; }")
                                 : QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 2px; }")
                                       .arg(pale.name(), indigo.name()));

    const bool busy = isPublishing();
    const bool removing = isRemoving();
    for (QWidget *control : std::initializer_list<QWidget *>{m_templateMenu, m_publishSwitch, m_languageMenu,
                                                              m_destinationButton})
        control->setEnabled(!removing);
    m_publishButton->setEnabled(!busy && !removing && !m_session->isPublishing());
    m_trashButton->setEnabled(!busy && !removing);
    update();
}

QString TargetListRowView::messages() const { return m_session->targetMessages(*m_target); }

bool TargetListRowView::isPublishing() const { return m_session->isTargetBusy(*m_target); }

bool TargetListRowView::isRemoving() const { return m_session->isRemoving(*m_target); }

void TargetListRowView::retire()
{
    m_retired = true;
    hide();
    setEnabled(false);
    if (m_modalDepth == 0)
        deleteLater();
}

void TargetListRowView::enterModal() { ++m_modalDepth; }

void TargetListRowView::leaveModal()
{
    if (m_modalDepth > 0)
        --m_modalDepth;
    // Deleted only from the event loop that runs once the dialog or menu has
    // returned, never from inside it.
    if (m_retired && m_modalDepth == 0)
        QMetaObject::invokeMethod(this, [this]() {
            if (m_modalDepth == 0)
                deleteLater();
        }, Qt::QueuedConnection);
}

void TargetListRowView::setMessages(const QString &messages)
{
    m_session->setTargetMessages(m_target, messages);
    refresh();
}

void TargetListRowView::announceEdit()
{
    Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    emit m_services.changelog->contentChanged();
}

void TargetListRowView::publishTarget()
{
    m_session->publishTargetLater(m_target);
}

void TargetListRowView::removeTarget()
{
    m_session->removeTargetLater(m_target);
}

void TargetListRowView::setPublishSwitch(bool on)
{
    if (isRemoving() || m_target->publish() == on)
        return;
    m_target->setPublish(on);
    // The switch is stored with the document.
    emit m_services.changelog->contentChanged();
}

void TargetListRowView::chooseLanguage(const QString &code)
{
    if (isRemoving())
        return;
    m_target->setLanguage(code);
    announceEdit();
}

void TargetListRowView::chooseTemplate(const TemplatePtr &templ)
{
    if (!templ || isRemoving() || !m_services.chooser)
        return;
    // The chooser runs its own event loop: the row, its target and the
    // document stay alive until it has returned.
    const PublishTargetPtr target = m_target;
    const std::shared_ptr<Changelog> changelog = m_services.changelog;
    enterModal();
    const std::optional<QString> text = m_session->publisher().repoint(*changelog, *target, *templ, *m_services.chooser);
    leaveModal();
    if (!text)
        return;
    setMessages(messages() + *text);
    announceEdit();
}

void TargetListRowView::chooseDestination()
{
    if (isRemoving() || !m_services.chooser)
        return;
    const PublishTargetPtr target = m_target;
    const std::shared_ptr<Changelog> changelog = m_services.changelog;
    enterModal();
    const std::optional<QString> text =
        m_session->publisher().chooseTargetDestination(*changelog, *target, *m_services.chooser, messages());
    leaveModal();
    if (!text)
        return;
    setMessages(*text);
    // The new destination and file name are stored with the document.
    announceEdit();
}

void TargetListRowView::fillTemplateMenu()
{
    QMenu *menu = m_templateMenu->menu();
    menu->clear();
    QList<TemplatePtr> templates;
    for (const TemplatePtr &templ : m_services.changelog->templates()) {
        if (templ && !templ->trash())
            templates.append(templ);
    }
    std::stable_sort(templates.begin(), templates.end(), [](const TemplatePtr &a, const TemplatePtr &b) {
        return plainTextLess(a->title(), b->title());
    });
    for (const TemplatePtr &templ : templates) {
        QAction *action = menu->addAction(MenuText::escaped(templ->title()));
        connect(action, &QAction::triggered, this, [this, templ]() { chooseTemplate(templ); });
    }
}

void TargetListRowView::fillLanguageMenu()
{
    QMenu *menu = m_languageMenu->menu();
    menu->clear();
    for (const QString &code : languageCodes()) {
        QAction *action = menu->addAction(displayName(code));
        action->setData(code);
        connect(action, &QAction::triggered, this, [this, code]() { chooseLanguage(code); });
    }
}

} // namespace tq
