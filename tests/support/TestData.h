#pragma once

#include <QByteArray>
#include <QString>

namespace tq::test {

// Absolute path of a file under tests/data.
QString testDataPath(const QString &relative);
// Contents of a file under tests/data; fails the current test when missing.
QByteArray readTestData(const QString &relative);

// The smallest valid PNG: one transparent pixel.
QByteArray tinyPng();

} // namespace tq::test
