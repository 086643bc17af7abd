#include "platform/Utf8.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <random>

using namespace tq;

namespace {

QByteArray utf8Of(const QString &text)
{
    QByteArray out(text.size() * 3, Qt::Uninitialized);
    out.truncate(appendUtf8(out.data(), text) - out.data());
    EXPECT_EQ(utf8Length(text), out.size());
    return out;
}

} // namespace

TEST(Utf8, WritesWhatToUtf8Gives)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("plain ASCII text, longer than four"),
        QStringLiteral("äöü – € 𝄞 🐞 中文"),
        QString(QChar(0xd800)),                                    // a lone high surrogate at the end
        QString(QChar(0xdc00)) + QStringLiteral("abc"),             // a lone low surrogate
        QString(QChar(0xd83d)) + QChar(0xd83d) + QChar(0xdc1e),     // high, then a whole pair
        QString(QChar(0xd83d)) + QStringLiteral("abcd"),            // high before ASCII
        QStringLiteral("abc") + QChar(0x7f) + QChar(0x80) + QChar(0x7ff) + QChar(0x800) + QChar(0xffff),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdU16String().size());
        EXPECT_EQ(utf8Of(text), text.toUtf8());
    }

    // Random texts that mix every kind of code unit, surrogates paired and
    // not, at every alignment of the four-at-a-time path.
    std::mt19937 random(7);
    const char16_t kinds[][2] = {{0x20, 0x7e}, {0x80, 0x7ff}, {0x800, 0xd7ff}, {0xd800, 0xdbff}, {0xdc00, 0xdfff},
                                 {0xe000, 0xffff}};
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i) {
            // ASCII most of the time, as in filled texts.
            const auto &kind = kinds[random() % 3 == 0 ? random() % 6 : 0];
            text.append(QChar(char16_t(kind[0] + random() % (kind[1] - kind[0] + 1))));
        }
        ASSERT_EQ(utf8Of(text), text.toUtf8()) << "round " << round;
    }
}
