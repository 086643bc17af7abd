/*
 * Resolves files under a data folder fixed at build time, reads them and fails the current test
 * without aborting it when one is missing, and supplies fixed PNG bytes.
 */
#include "TestData.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tq::test {

QString testDataPath(const QString &relative)
{
    // Literal concatenation: TQ_TEST_DATA_DIR must expand to a string literal.
    return QStringLiteral(TQ_TEST_DATA_DIR "/") + relative;
}

QByteArray readTestData(const QString &relative)
{
    QFile file(testDataPath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        // A non-fatal failure; the empty array lets the test carry on.
        ADD_FAILURE() << "missing test data " << qPrintable(relative);
        return {};
    }
    return file.readAll();
}

QByteArray tinyPng()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                               "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201f0"
                               "0000000049454e44ae426082");
}

} // namespace tq::test
