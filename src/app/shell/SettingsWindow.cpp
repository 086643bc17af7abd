#include "SettingsWindow.h"

#include "style/Fonts.h"
#include "ShellDocument.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tq {

namespace {
QList<QPair<QString, SettingsPages::Builder>> &pages()
{
    static QList<QPair<QString, SettingsPages::Builder>> registry;
    return registry;
}

QWidget *placeholder(const QString &title)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *label = new QLabel(title, page);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Fonts::font(Fonts::kTitle, 24));
    auto *note = new QLabel(QCoreApplication::translate("tq::SettingsWindow", "These settings are not available yet."),
                            page);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}
} // namespace

void SettingsPages::registerPage(const QString &key, Builder builder)
{
    for (auto &entry : pages()) {
        if (entry.first == key) {
            entry.second = std::move(builder);
            return;
        }
    }
    pages().append({key, std::move(builder)});
}

void SettingsPages::unregisterPage(const QString &key)
{
    pages().removeIf([&key](const auto &entry) { return entry.first == key; });
}

SettingsWindow::SettingsWindow(std::unique_ptr<ShellDocument> document, SharedState &shared, QWidget *parent)
    : QWidget(parent, Qt::Window), m_document(std::move(document))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    SettingsContext context;
    context.document = m_document.get();
    context.changelog = m_document ? m_document->changelog() : nullptr;
    context.shared = &shared;

    const auto build = [&context](const QString &key) -> QWidget * {
        for (const auto &entry : std::as_const(pages())) {
            if (entry.first == key && entry.second)
                return entry.second(context);
        }
        return nullptr;
    };
    QWidget *general = build(QStringLiteral("general"));
    m_tabs->addTab(general ? general : placeholder(tr("General")), tr("General"));
    QWidget *types = build(QStringLiteral("types"));
    m_tabs->addTab(types ? types : placeholder(tr("Types")), tr("Types"));
    for (const auto &entry : std::as_const(pages())) {
        if (entry.first == QLatin1String("general") || entry.first == QLatin1String("types") || !entry.second)
            continue;
        if (QWidget *page = entry.second(context))
            m_tabs->addTab(page, page->windowTitle());
    }

    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // Between the window's limits, never smaller than what the pages need;
    // it opens with room for a page of 600 × 400 and anything larger a page
    // asks for.
    const QSize smallest(400, 300);
    const QSize largest(1000, 800);
    const QMargins margins = layout->contentsMargins();
    const QSize page(600, 400);
    const QSize ideal(page.width() + margins.left() + margins.right(),
                      page.height() + margins.top() + margins.bottom() + m_tabs->tabBar()->sizeHint().height());
    setMaximumSize(largest);
    setMinimumSize(smallest.expandedTo(minimumSizeHint()).boundedTo(largest));
    resize(ideal.expandedTo(sizeHint()).boundedTo(largest));
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window, as in any dialog, unless a control used it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

SettingsWindow::~SettingsWindow()
{
    // Pages may refer to the document: remove them before it goes.
    delete m_tabs;
    m_tabs = nullptr;
}

} // namespace tq
