#include "TestData.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tq::test {

QString testDataPath(const QString &relative)
{
    return QStringLiteral(TQ_TEST_DATA_DIR "/") + relative;
}

QByteArray readTestData(const QString &relative)
{
    QFile file(testDataPath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing test data " << qPrintable(relative);
        return {};
    }
    return file.readAll();
}

} // namespace tq::test
