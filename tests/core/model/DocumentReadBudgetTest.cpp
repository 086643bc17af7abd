// A document the application writes reads again at any size: what reading
// it may take grows with the file well inside the reader's budget, and the
// estimate the budget is checked against covers what the reader keeps.

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/NewDocument.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/TallyquillDocument.h"
#include "model/Version.h"

#include "archive/PropertyListGuard.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

using namespace tq;
using namespace tq::archive::detail;

namespace {

std::uint64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

LocalizationList translated(const QString &text, int languages)
{
    LocalizationList list;
    for (int i = 0; i < languages; ++i)
        list.append(Localization::create(QStringLiteral("l%1").arg(i), QStringLiteral("%1 ").arg(i) + text));
    return list;
}

// `releases` releases of `changes` changes, each text `textLength`
// characters long with `languages` translations, two tags and a category.
ChangelogPtr document(int releases, int changes, int textLength, int languages)
{
    ChangelogPtr changelog = newDefaultChangelog();
    QList<TagPtr> tags;
    for (int i = 0; i < 8; ++i)
        tags.append(Tag::create(QStringLiteral("Tag %1").arg(i), translated(QStringLiteral("Tag"), languages)));
    const CategoryPtr category = Category::create(QStringLiteral("Category"), translated(QStringLiteral("C"), languages));
    changelog->config()->setTagList(tags);
    changelog->config()->setCategoryList({category});
    QList<ReleasePtr> list;
    for (int r = 0; r < releases; ++r) {
        const ReleasePtr release = Release::create();
        release->setVersion(Version::create(r / 100, r % 100, 0));
        release->setContent(QStringLiteral("Release %1").arg(r));
        release->setTranslations(translated(release->content(), languages));
        QList<ChangePtr> entries;
        for (int c = 0; c < changes; ++c) {
            const QString text = QStringLiteral("%1.%2 ").arg(r).arg(c) + QString(textLength, u'x');
            entries.append(Change::create(TypeEnum::allCases()[std::size_t(c % 10)], text,
                                          QStringLiteral("%1").arg(r * 100 + c, 8, 16, QLatin1Char('0')),
                                          translated(text, languages), {tags[c % 8], tags[(c + 3) % 8]}, category));
        }
        release->setChanges(entries);
        list.append(release);
    }
    changelog->setReleases(list);
    return changelog;
}

} // namespace

TEST(DocumentReadBudgetTest, WrittenDocumentsNeedAFractionOfTheBudgetAtAnySize)
{
    const struct {
        const char *name;
        std::function<ChangelogPtr()> build;
    } documents[] = {
        {"a new document", [] { return newDefaultChangelog(); }},
        {"many short changes", [] { return document(300, 10, 20, 2); }},
        {"twice as many", [] { return document(600, 10, 20, 2); }},
        {"many translations", [] { return document(50, 10, 40, 12); }},
        {"long texts", [] { return document(20, 5, 20000, 1); }},
        {"no translations", [] { return document(300, 10, 60, 0); }},
    };
    for (const auto &d : documents) {
        SCOPED_TRACE(d.name);
        const QByteArray data = *TallyquillDocument(d.build()).fileContents();
        const PropertyListShape shape = checkBinaryPropertyList(data, UINT32_MAX - 2, UINT64_MAX, 64);
        ASSERT_TRUE(shape.ok) << shape.problem.toStdString();
        // The budget allows 16 times the file beyond its floor; a written
        // document stays below half of that, so no size of it reaches the
        // budget.
        EXPECT_LT(shape.bytes, 8 * std::uint64_t(data.size()) + 64 * 1024) << shape.bytes << " for " << data.size();
        EXPECT_LT(shape.bytes, readBudget(std::uint64_t(data.size())));

        // The estimate covers what reading keeps.
        const std::uint64_t before = heapInUse();
        const std::optional<TallyquillDocument> read = TallyquillDocument::fromData(data);
        const std::uint64_t after = heapInUse();
        ASSERT_TRUE(read.has_value());
        if (after > before) {
            EXPECT_GE(shape.bytes, after - before);
        }
    }
}
