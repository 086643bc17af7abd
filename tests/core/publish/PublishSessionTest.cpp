/*
 * Tests the per-document publishing session. Each document has exactly one session, and a direct
 * run writes the selected targets, appends its report to the session's messages, marks head
 * releases and sends one notification. A panel run waits half a second, refuses a second run while
 * it is pending and is dropped when its document is destroyed. Every test gets its session through
 * session(), which creates it only after the fixture's changelog and publisher exist.
 */
#include "PublishFixture.h"

#include "publish/NotificationSender.h"
#include "publish/PublishSession.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace tq;
using namespace tq::test;

namespace {

// One recorded call to sendNotification, with each argument kept as it was given.
struct SentNotification
{
    QString title;
    std::optional<QString> subtitle;
    QString body;
    double launchIn;
};

// A NotificationSender that only appends each call to sent, so tests can count notifications and
// check their text without showing anything.
class RecordingSender : public NotificationSender
{
public:
    void sendNotification(const QString &title, const std::optional<QString> &subtitle, const QString &body,
                          double launchIn) override
    {
        sent.append({title, subtitle, body, launchIn});
    }
    QList<SentNotification> sent;
};

class PublishSessionTest : public PublishFixture
{
protected:
    // Creates the session from the fixture's changelog and publisher on first use, then returns
    // that same pointer on every later call within the test.
    PublishSession *session() { return m_session ? m_session : (m_session = new PublishSession(*changelog, *publisher)); }

    RecordingSender sender;
    PublishSession *m_session = nullptr;
};

// Builds the padding of an expected first line: firstLine(kind + blanks(n)) matches a kind padded
// to sixteen characters, for example "Markdown" followed by 8 blanks.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

} // namespace

// of() must return the session made for this changelog, a different one for another document, and
// the same one when asked twice for that document.
TEST_F(PublishSessionTest, SessionBelongsToItsDocument)
{
    PublishSession *own = session();
    EXPECT_EQ(PublishSession::of(*changelog), own);
    auto other = Changelog::create();
    EXPECT_NE(PublishSession::of(*other), own);
    EXPECT_EQ(PublishSession::of(*other), PublishSession::of(*other));
}

// b.md and d.txt are selected (third argument true) and a.html and c.txt are not. The selected
// targets are reported first, in their order, after the earlier text. Each unselected target then
// gets one "not selected" line.
TEST_F(PublishSessionTest, RunWritesSelectedTargetsFirstThenListsTheOthers)
{
    const ReleasePtr head = addHeadRelease();
    addTarget(addTemplate(Template::kHTML, QStringLiteral("h")), QStringLiteral("a.html"), false);
    addTarget(addTemplate(Template::kMarkdown, QStringLiteral("m")), QStringLiteral("b.md"), true);
    addTarget(addTemplate(Template::kText, QStringLiteral("t")), QStringLiteral("c.txt"), false);
    addTarget(addTemplate(Template::kPlain, QString()), QStringLiteral("d.txt"), true);
    session()->setMessages(QStringLiteral("earlier"));

    // The run writes two selected targets but is expected to emit only one contentChanged for the
    // whole run.
    QSignalSpy edited(changelog.get(), &Changelog::contentChanged);
    ASSERT_TRUE(session()->runNow(&sender));
    EXPECT_EQ(session()->messages(),
              QStringLiteral("earlier")
                  + QStringLiteral("\n ") + firstLine(QStringLiteral("Markdown") + blanks(8)) + QStringLiteral("✅ Written file to 💾 ")
                  + url(QStringLiteral("b.md")).toString()
                  + QStringLiteral("\n ") + firstLine(QStringLiteral("Plain") + blanks(11))
                  + QStringLiteral("\n🛑 The template is empty: nothing was written.")
                  + QStringLiteral("\nTarget HTML is not selected.") + QStringLiteral("\nTarget Text is not selected."));
    // The fake filling writes content, language and release limit, so "m|en|99999" means template
    // text m, language en and no release limit.
    EXPECT_EQ(read(path(QStringLiteral("b.md"))), "filled[m|en|99999]");
    // a.html is not selected, so nothing may be written for it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.html"))));
    EXPECT_FALSE(head->unpublished());
    EXPECT_EQ(edited.count(), 1);
    // The notification expected after the run has only a title, no subtitle, an empty body and a
    // launch delay of 0.5.
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent.first().title, QStringLiteral("Ready with publishing."));
    EXPECT_EQ(sender.sent.first().subtitle, std::nullopt);
    EXPECT_EQ(sender.sent.first().body, QString());
    EXPECT_DOUBLE_EQ(sender.sent.first().launchIn, 0.5);
}

TEST_F(PublishSessionTest, RunWithoutAWrittenFileLeavesHeadReleasesUnpublished)
{
    const ReleasePtr head = addHeadRelease();
    QSignalSpy edited(changelog.get(), &Changelog::contentChanged);
    QSignalSpy viewed(changelog.get(), &Changelog::viewStateChanged);

    // With no targets nothing is written, so head releases stay unpublished and the content is not
    // edited. The view state still changes once and the notification is still sent.
    session()->runNow(&sender);
    EXPECT_EQ(session()->messages(), QStringLiteral("\nThere are no targets for publication."));
    EXPECT_TRUE(head->unpublished());
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(viewed.count(), 1);
    EXPECT_EQ(sender.sent.size(), 1) << "the notification comes after every run";

    // Both new targets are unselected, so the second run lists only "not selected" lines and still
    // writes nothing.
    addTarget(addTemplate(Template::kMarkdown, QStringLiteral("m")), QStringLiteral("x.md"), false);
    addTarget(addTemplate(Template::kHTML, QStringLiteral("m")), QStringLiteral("y.html"), false);
    // The messages are cleared so that only the second run's lines are compared.
    session()->clearMessages();
    session()->runNow(&sender);
    EXPECT_EQ(session()->messages(), QStringLiteral("\nTarget Markdown is not selected.\nTarget HTML is not selected."));
    EXPECT_TRUE(head->unpublished());
    EXPECT_EQ(sender.sent.size(), 2);
}

TEST_F(PublishSessionTest, PanelRunWaitsHalfASecondAndRefusesASecondRun)
{
    addTarget(addTemplate(Template::kMarkdown, QStringLiteral("m")), QStringLiteral("x.md"));
    QSignalSpy busy(session(), &PublishSession::publishingChanged);
    QElapsedTimer clock;
    clock.start();

    // startRun only schedules the run, so isPublishing is already true before any file is touched.
    ASSERT_TRUE(session()->startRun(&sender));
    EXPECT_TRUE(session()->isPublishing());
    // While a panel run is pending, both a second startRun and a direct runNow are refused.
    EXPECT_FALSE(session()->startRun(&sender));
    EXPECT_FALSE(session()->runNow(&sender));
    // The model is read when the half second has passed.
    changelog->config()->targets().first()->setPublish(false);
    // Nothing is reported until the delayed run actually starts.
    EXPECT_TRUE(session()->messages().isEmpty());

    QSignalSpy finished(session(), &PublishSession::runFinished);
    // Waits up to three seconds for the run. It must not finish before 500 ms have passed, and it
    // must see the target that was unselected in the meantime.
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_FALSE(session()->isPublishing());
    EXPECT_EQ(session()->messages(), QStringLiteral("\nTarget Markdown is not selected."));
    // publishingChanged fires exactly twice for one run: true when it is scheduled and false when
    // it finishes.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());
    EXPECT_EQ(sender.sent.size(), 1);

    // Once the run has finished, a new one may start, and a null sender is accepted.
    EXPECT_TRUE(session()->startRun(nullptr));
}

TEST_F(PublishSessionTest, PendingRunDiesWithItsDocument)
{
    addTarget(addTemplate(Template::kMarkdown, QStringLiteral("m")), QStringLiteral("x.md"));
    session()->startRun(&sender);
    // The document is destroyed before the half second passes. The pending run must then do
    // nothing: no notification and no file, even after 700 ms.
    changelog.reset();
    QTest::qWait(700);
    EXPECT_TRUE(sender.sent.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.md"))));
}
