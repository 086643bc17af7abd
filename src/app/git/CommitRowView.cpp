#include "CommitRowView.h"

#include "git/GitCommit.h"
#include "model/Category.h"
#include "releases/TypeLabelView.h"
#include "style/Appearance.h"
#include "style/PlainToolTip.h"
#include "style/ColorRegistry.h"
#include "style/AccessibleRow.h"
#include "style/Fonts.h"
#include "style/SymbolIcon.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

CommitRowView::CommitRowView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commitRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *line = new QHBoxLayout;
    line->setContentsMargins(4, 4, 4, 4);
    line->addSpacing(8);
    m_import = new QToolButton(this);
    m_import->setObjectName(QStringLiteral("importCommit"));
    m_import->setAutoRaise(true);
    m_import->setIconSize(QSize(24, 20));
    m_import->setFixedSize(30, 26);
    m_import->setToolTip(tr("Import the commit as a change of the release."));
    m_import->setAccessibleName(tr("Import the commit as a change of the release"));
    connect(m_import, &QToolButton::clicked, this, [this]() {
        if (m_commit)
            emit importRequested(m_commit);
    });
    line->addWidget(m_import, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    m_id = new QLabel(this);
    m_id->setObjectName(QStringLiteral("commitId"));
    m_id->setFont(Fonts::font(Fonts::kMenlo, 12));
    m_id->setFixedWidth(64);
    m_id->setAlignment(Qt::AlignCenter);
    m_id->setTextFormat(Qt::PlainText);
    m_id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    first->addWidget(m_id);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("commitMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(Fonts::font(Fonts::kGlory, 13));
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(m_message, 1);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    m_badge = new TypeLabelView(this);
    second->addWidget(m_badge);
    m_category = new QLabel(this);
    m_category->setObjectName(QStringLiteral("commitCategory"));
    m_category->setTextFormat(Qt::PlainText);
    second->addWidget(m_category);
    second->addStretch(1);
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("categoryMissing"));
    m_missing->setTextFormat(Qt::PlainText);
    second->addWidget(m_missing);
    m_create = new QCheckBox(tr("Create it"), this);
    m_create->setObjectName(QStringLiteral("createCategory"));
    connect(m_create, &QCheckBox::toggled, this, [this](bool on) {
        if (m_commit)
            m_commit->setUseCategory(on);
    });
    second->addWidget(m_create);
    column->addLayout(second);
    line->addLayout(column, 1);
    outer->addLayout(line);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    outer->addWidget(divider);

    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &CommitRowView::applyColors);
    applyColors();
}

void CommitRowView::setCommit(const GitCommitPtr &commit)
{
    const bool another = commit != m_commit;
    m_commit = commit;
    if (!commit)
        return;
    m_id->setText(commit->commitID());
    m_message->setText(commit->commitMessage());
    m_message->setToolTip(plainToolTip(commit->commitMessage()));
    const TypeEnum type = commit->commitType();
    m_badge->setType(tr(qPrintable(type.title())), type.colorName(), type.emoji());
    const CategoryPtr category = commit->category();
    m_category->setVisible(category != nullptr);
    m_missing->setVisible(category == nullptr);
    m_create->setVisible(category == nullptr);
    if (category) {
        m_category->setText(category->title());
    } else {
        m_missing->setText(tr("Category %1 not configurated. ").arg(commit->commitCategory()));
        const QSignalBlocker blocker(m_create);
        m_create->setChecked(commit->useCategory());
    }
    const QString name = commit->commitID() + QLatin1Char(' ') + commit->commitMessage();
    AccessibleRow::setSubject(this, name);
    // Each row's controls name the commit they act on: the same controls
    // stand on every row, and the keyboard reaches them one by one.
    const QString subject = commit->commitMessage().trimmed();
    m_import->setAccessibleName(tr("Import “%1”").arg(subject));
    m_create->setAccessibleName(commit->commitCategory().isEmpty()
                                    ? tr("Create it, for “%1”").arg(subject)
                                    : tr("Create it: %1, for “%2”").arg(commit->commitCategory(), subject));
    if (another)
        announceFocusedControl();
}

void CommitRowView::announceFocusedControl()
{
    // The focused control now acts on another commit (the row was recycled
    // for it): assistive technology reads it again as if newly focused.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    QAccessibleEvent event(focus, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

QString CommitRowView::idText() const { return m_id->text(); }
QString CommitRowView::messageText() const { return m_message->text(); }
QString CommitRowView::categoryText() const { return m_category->isVisibleTo(this) ? m_category->text() : m_missing->text(); }

void CommitRowView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void CommitRowView::applyColors()
{
    m_import->setIcon(SymbolIcon::icon(QStringLiteral("hand.point.left.fill"), ColorRegistry::color(QStringLiteral("OV_Gold"))));
    // The identifier sits on a plate of the text colour; its taupe comes from
    // the other appearance, the one that reads on that plate.
    const bool dark = Appearance::instance().scheme() == ColorScheme::Dark;
    const QColor plate = palette().color(QPalette::WindowText);
    const QColor text = ColorRegistry::color(QStringLiteral("OV_Taupe"), dark ? ColorScheme::Light : ColorScheme::Dark);
    m_id->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 2px; }")
                            .arg(plate.name(), text.name()));
}

} // namespace tq
