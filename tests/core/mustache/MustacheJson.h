#pragma once

#include "mustache/MustacheValue.h"

#include <QByteArray>

namespace tq::test {

// Builds a data tree from JSON text (any JSON value, not only objects and
// arrays): integral numbers become integers, other numbers doubles.
MustacheValue mustacheFromJson(const QByteArray &json);

} // namespace tq::test
