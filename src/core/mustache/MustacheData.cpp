#include "mustache/MustacheData.h"

namespace tq {

MustacheData::~MustacheData() = default;

} // namespace tq
