// Texts that come from a document are shown as written: a title holding
// markup shows the markup, never bold text or a picture.

#include "StartedApp.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"

#include <QLabel>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTest>

#include <gtest/gtest.h>

using namespace tq;

namespace {

// What a help tag shows: Qt renders one that looks like markup.
QString shownToolTip(const QString &tip)
{
    // Qt renders a tip that looks like markup as rich text, so the shown text is the fragment's
    // plain text. An escaped tip therefore turns back into the raw markup here.
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

} // namespace

// Labels and help tags alike.
TEST(DocumentTextTest, MarkupInADocumentIsShownAsWritten)
{
    // Both a bold tag and an image would visibly change a label or tip that renders rich text.
    const QString markup = QStringLiteral("<b>bold</b><img src=\"x.png\">");
    test::StartedApp started;
    DocumentWindow *window = started.window;
    ASSERT_TRUE(window);

    const ChangelogPtr changelog = window->document()->changelog();
    Config &config = *changelog->config();
    config.setAppName(markup);
    config.setChangelogTitle(markup);
    config.setChangelogSubtitle(markup);
    for (const TemplatePtr &templ : changelog->templates())
        templ->setTitle(markup + templ->type());
    for (const TagPtr &tag : config.tagList())
        tag->setTitle(markup);
    for (const CategoryPtr &category : config.categoryList())
        category->setTitle(markup);
    const ReleasePtr release = changelog->releases().first();
    release->setContent(markup);
    const ChangePtr change = Change::create(TypeEnum::Feature, markup);
    change->setCommit(markup);
    change->setTags(config.tagList());
    change->setCategory(config.categoryList().value(0));
    release->setChanges({change});
    changelog->setCurrentRelease(release);
    auto target = std::make_shared<PublishTarget>();
    target->setType(markup);
    target->setFileName(markup);
    target->setTemplateID(changelog->templates().first()->id());
    config.setTargets({target});
    emit changelog->contentChanged();

    bool seen = false;
    // Visits panels 0 to 6 in turn, with 50 ms for each one to build.
    for (const int number : {0, 1, 2, 3, 4, 5, 6}) {
        window->switchPanel(Panel(number), PanelMemory::Forget);
        QTest::qWait(50);
        for (QLabel *label : window->findChildren<QLabel *>()) {
            // Only visible labels that still contain the raw tags are checked, and each of them
            // must use plain text.
            if (!label->isVisibleTo(window) || !label->text().contains(QStringLiteral("<b>bold</b>")))
                continue;
            seen = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText)
                << "panel " << number << ": " << label->metaObject()->className() << " "
                << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
        }
        QStringList tips;
        // Collects the tips of visible widgets, plus the tips of every tab, whether visible or
        // not.
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->isVisibleTo(window))
                tips.append(widget->toolTip());
        }
        for (QTabBar *bar : window->findChildren<QTabBar *>()) {
            for (int i = 0; i < bar->count(); ++i)
                tips.append(bar->tabToolTip(i));
        }
        for (const QString &tip : std::as_const(tips)) {
            if (tip.contains(QStringLiteral("bold"))) {
                EXPECT_TRUE(shownToolTip(tip).startsWith(markup)) << "panel " << number << ": " << tip.toStdString();
            }
        }
    }
    // At least one label must have shown the markup, so the test cannot pass just by finding
    // nothing.
    EXPECT_TRUE(seen);
}
