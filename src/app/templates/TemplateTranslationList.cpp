#include "TemplateTranslationList.h"

#include "config/LanguageChooserView.h"
#include "config/LocalizationRTFDView.h"
#include "config/LocalizationView.h"
#include "config/TrashedEntryBar.h"
#include "model/Changelog.h"
#include "model/Localization.h"
#include "model/Template.h"
#include "shell/TrashShowState.h"
#include "style/Appearance.h"
#include "style/Divider.h"
#include "style/FocusOrder.h"
#include "style/SymbolIcon.h"
#include "templates/TemplateEditSession.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tq {

TemplateTranslationList::TemplateTranslationList(const TemplatePanelServices &services, std::shared_ptr<Template> templ,
                                                 QWidget *parent)
    : QWidget(parent), m_services(services), m_template(std::move(templ))
{
    setObjectName(QStringLiteral("templateTranslations"));
    setMinimumHeight(40);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 4, 0);
    column->setSpacing(2);

    auto *header = new QHBoxLayout;
    auto *globe = new QLabel(this);
    globe->setAccessibleName(tr("Translations"));
    const auto paintGlobe = [globe]() {
        globe->setPixmap(SymbolIcon::pixmap(QStringLiteral("globe"), QApplication::palette().color(QPalette::WindowText),
                                            QSize(18, 18), globe->devicePixelRatioF()));
    };
    paintGlobe();
    connect(&Appearance::instance(), &Appearance::schemeChanged, globe, paintGlobe);
    header->addWidget(globe);
    header->addStretch(1);
    const std::shared_ptr<Template> target = m_template;
    const std::shared_ptr<Changelog> changelog = m_services.changelog;
    m_chooser = new LanguageChooserView(
        changelog, [target] { return target->translations(); },
        [target, changelog](const QString &code) {
            // The chooser announces the change itself.
            TemplateEditSession::of(*changelog)->flush();
            target->addTranslation(code, *changelog);
        },
        this);
    m_chooser->setToolTip(tr("Select a language for localization from the list. Or click on the default button."));
    header->addWidget(m_chooser);
    column->addLayout(header);

    column->addWidget(makeDivider(this));

    auto *scroll = new QScrollArea(this);
    // Tab stops at the list, so that a keyboard user can scroll it.
    scroll->setAccessibleName(tr("Translations"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(32, 4, 4, 4);
    scroll->setWidget(m_rows);
    column->addWidget(scroll, 1);

    if (m_services.trashShowState)
        connect(m_services.trashShowState, &TrashShowState::trashShowChanged, this, &TemplateTranslationList::rebuild);
    connect(changelog.get(), &Changelog::contentChanged, this, &TemplateTranslationList::rebuild);
    rebuild();
}

void TemplateTranslationList::rebuild()
{
    const bool showTrash = m_services.trashShowState && m_services.trashShowState->trashShow();
    QList<std::pair<LocalizationPtr, bool>> shown;
    for (const LocalizationPtr &translation : m_template->translations()) {
        if (translation && (!translation->trash() || showTrash))
            shown.append({translation, translation->trash()});
    }
    if (m_built && shown == m_shown)
        return;
    m_shown = shown;
    m_built = true;
    rebuildRows();
}

void TemplateTranslationList::rebuildRows()
{
    // A row's own button may have sent the signal that brought us here.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    const std::shared_ptr<Changelog> changelog = m_services.changelog;
    const std::shared_ptr<Template> templ = m_template;
    const auto moveToTrash = [](const LocalizationPtr &translation) { translation->setTrash(true); };
    for (const auto &[translation, trashed] : std::as_const(m_shown)) {
        QWidget *row = templ->isRichText()
                           ? static_cast<QWidget *>(new LocalizationRTFDView(changelog, translation, moveToTrash, m_rows))
                           : new LocalizationView(changelog, translation, LocalizationView::Form::TextEditor,
                                                  moveToTrash, m_rows);
        m_rowsLayout->addWidget(row);
        if (trashed) {
            const LocalizationPtr entry = translation;
            auto *bar = new TrashedEntryBar(
                [changelog, templ, entry] { TemplateEditSession::of(*changelog)->deleteTranslation(templ, entry); },
                [changelog, entry] { TemplateEditSession::of(*changelog)->setTranslationTrash(entry, false); },
                m_rows);
            m_rowsLayout->addWidget(bar);
            auto *line = new QFrame(m_rows);
            line->setFrameShape(QFrame::HLine);
            m_rowsLayout->addWidget(line);
        }
    }
    m_rowsLayout->addStretch(1);
    // Rows made after the window was up: Tab reaches them where they are
    // shown, below the language chooser.
    FocusOrder::followReading(this);
}

} // namespace tq
