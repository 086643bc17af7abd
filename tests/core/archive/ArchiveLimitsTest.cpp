// The archiver writes only what the unarchiver with the same limits reads
// again: at every limit, an archive that just fits is written and read, and
// one just past it is refused by both, the archiver before any byte is
// handed out.

#include "ArchiveLimitCases.h"
#include "ArchiveTestModel.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::archive;
using tq::test::Item;
using tq::test::Sample;

namespace {

using tq::test::ArchiveLimitCase;
using tq::test::kArchiveLimitCases;

std::shared_ptr<Item> chain(int length)
{
    auto top = std::make_shared<Item>();
    auto last = top;
    for (int i = 1; i < length; ++i) {
        auto next = std::make_shared<Item>();
        next->title = QStringLiteral("level %1").arg(i);
        last->children.push_back(next);
        last = next;
    }
    return top;
}

// Every kind of value, rich text with colours, a link and a picture, shared
// items, and a chain of items that nests deeper than the rest.
std::shared_ptr<Sample> sample()
{
    auto s = std::make_shared<Sample>();
    s->text = QStringLiteral("Sample with ünïcödé");
    s->integer = -42;
    s->real = 2.5;
    s->flag = true;
    s->data = QByteArray(3000, 'd');
    s->date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    s->uuid = QUuid::createUuid();
    s->url = QUrl(QStringLiteral("https://example.com/notes"));
    s->rich = AttributedString(QStringLiteral("Bold, red, linked and a picture"));
    TextAttributes bold;
    bold.bold = true;
    bold.foregroundColor = QColor(200, 0, 0);
    s->rich.setAttributes(0, 4, bold);
    TextAttributes link;
    link.link = QStringLiteral("https://example.com");
    link.backgroundColor = QColor(0, 0, 200, 128);
    s->rich.setAttributes(6, 10, link);
    TextAttributes picture;
    picture.attachment = TextAttachment{QStringLiteral("picture.png"), QByteArray(5000, 'p'), 20, 10};
    s->rich.setAttributes(28, 1, picture);
    s->words = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("one")};
    s->note = QStringLiteral("note");
    s->item = chain(12);
    for (int i = 0; i < 40; ++i) {
        auto item = std::make_shared<Item>();
        item->title = QStringLiteral("item %1").arg(i % 7);
        s->items.push_back(item);
    }
    s->items.push_back(s->items.front());
    s->byName.insert(QStringLiteral("first"), s->items.front());
    s->byName.insert(QStringLiteral("chain"), chain(3));
    return s;
}

} // namespace

TEST(ArchiveLimitsTest, TheArchiverAndTheUnarchiverStartFromTheSameLimits)
{
    auto registry = tq::test::makeTestRegistry();
    EXPECT_EQ(KeyedArchiver().limits(), KeyedUnarchiver().limits());
    EXPECT_EQ(KeyedArchiver(*registry).limits(), ArchiveLimits());
    EXPECT_EQ(KeyedUnarchiver(*registry).limits(), ArchiveLimits());
}

TEST(ArchiveLimitsTest, AnArchiveJustPastALimitIsRefusedByTheArchiverAsByTheUnarchiver)
{
    auto registry = tq::test::makeTestRegistry();
    const std::shared_ptr<Sample> graph = sample();
    for (const KeyedArchiver::Format format : {KeyedArchiver::Format::Binary, KeyedArchiver::Format::Xml}) {
        const auto standard = KeyedArchiver(*registry).archive(graph, format);
        ASSERT_TRUE(standard.ok()) << standard.error().detail().toStdString();
        for (const ArchiveLimitCase &limit : kArchiveLimitCases) {
            SCOPED_TRACE(std::string(limit.name) + (format == KeyedArchiver::Format::Xml ? " (XML)" : ""));
            const std::uint64_t least = tq::test::leastAccepted([&](std::uint64_t value) {
                return KeyedUnarchiver(*registry, limit.with(value)).unarchive<Sample>(standard.value()).ok();
            });
            if (least == 0) {
                // A limit the reader does not apply to this form (an XML
                // list is read within a budget of its own).
                EXPECT_EQ(format, KeyedArchiver::Format::Xml);
                EXPECT_TRUE(KeyedArchiver(*registry, limit.with(0)).archive(graph, format).ok());
                continue;
            }

            const auto fits = KeyedArchiver(*registry, limit.with(least)).archive(graph, format);
            ASSERT_TRUE(fits.ok()) << fits.error().detail().toStdString();
            EXPECT_EQ(fits.value(), standard.value());

            const auto past = KeyedArchiver(*registry, limit.with(least - 1)).archive(graph, format);
            ASSERT_FALSE(past.ok());
            EXPECT_EQ(past.error().code(), ArchiveError::Code::TooLargeToRead);
            EXPECT_FALSE(past.error().detail().isEmpty());
            const auto refused = KeyedUnarchiver(*registry, limit.with(least - 1)).unarchive<Sample>(standard.value());
            ASSERT_FALSE(refused.ok());
            EXPECT_EQ(refused.error().code(), ArchiveError::Code::LimitExceeded);
        }
    }
}
