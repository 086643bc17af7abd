#include "ReleaseNotesView.h"

#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/ImageAssets.h"
#include "ReleaseNotes.h"
#include "ShellDocument.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstdio>

namespace tq {

ReleaseNotesView::ReleaseNotesView(ShellDocument *document, const QString &notesPath, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("releaseNotesView"));
    setWindowTitle(tr("Release Notes"));
    setWindowModality(Qt::WindowModal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Strip at the top: the logo on the left, "Done" on the right.
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("releaseNotesStrip"));
    m_strip->setAutoFillBackground(true);
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(0, 0, 0, 0);
    auto *logo = new QLabel(m_strip);
    logo->setPixmap(ImageAssets::pixmap(QStringLiteral("logo"), QSize(64, 64), devicePixelRatioF()));
    logo->setContentsMargins(8, 8, 8, 8);
    logo->setAccessibleName(tr("Tallyquill logo"));
    strip->addWidget(logo);
    strip->addStretch();
    m_done = new QPushButton(tr("Done"), m_strip);
    m_done->setObjectName(QStringLiteral("doneButton"));
    QFont doneFont = m_done->font();
    doneFont.setPixelSize(12);
    m_done->setFont(doneFont);
    // Not auto-default: the dialog would make it its default button, which
    // Return presses wherever the focus is (in the notes too). Return presses
    // it while it has the focus, as any focused button (ButtonKeys).
    m_done->setAutoDefault(false);
    strip->addWidget(m_done);
    strip->addSpacing(8);
    layout->addWidget(m_strip);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    // The notes, read afresh.
    layout->addSpacing(40);
    auto *notesRow = new QHBoxLayout;
    notesRow->setContentsMargins(40, 0, 40, 0);
    m_notes = new QTextBrowser(this);
    m_notes->setObjectName(QStringLiteral("releaseNotesText"));
    m_notes->setAccessibleName(tr("Release notes"));
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setOpenExternalLinks(true);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const ReleaseNotes loaded = ReleaseNotes::load(notesPath);
    m_notes->setDocument(loaded.document()->clone(m_notes));
    m_notes->document()->setDocumentMargin(14);
    notesRow->addWidget(m_notes);
    layout->addLayout(notesRow, 1);
    layout->addSpacing(40);

    // 600 to 1600 wide, ideally 800; as tall as 800 where the screen allows.
    QSize ideal(800, 800);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        ideal = ideal.boundedTo(available - QSize(40, 60));
    }
    setMinimumSize(std::min(600, ideal.width()), std::min(400, ideal.height()));
    setMaximumSize(1600, 1600);
    resize(ideal);

    applyColors();
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &ReleaseNotesView::applyColors);
}

void ReleaseNotesView::done(int result)
{
    if (m_document && m_document->showAppChangelog()) {
        m_document->setShowAppChangelog(false);
        m_document->sendViewChange();
    }
    std::fputs("AppReleaseView disappear\n", stdout);
    std::fflush(stdout);
    QDialog::done(result);
}

void ReleaseNotesView::applyColors()
{
    QPalette palette = m_strip->palette();
    palette.setColor(QPalette::Window, ColorRegistry::color(QStringLiteral("OV_Toolbar")));
    m_strip->setPalette(palette);
    QPalette button = m_done->palette();
    button.setColor(QPalette::Button, QColor(0x2F, 0x6F, 0xE0));
    button.setColor(QPalette::ButtonText, Qt::white);
    m_done->setPalette(button);
    // The notes carry their own colours for a light page: show them on paper
    // in both appearances.
    QPalette paper = m_notes->palette();
    paper.setColor(QPalette::Base, QColor(0xFB, 0xFA, 0xF6));
    paper.setColor(QPalette::Text, QColor(0x1B, 0x1B, 0x1F));
    m_notes->setPalette(paper);
}

} // namespace tq
