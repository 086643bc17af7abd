#include "InPlaceEditable.h"

#include "InPlaceTextAccessible.h"

namespace tq {

InPlaceEditable::InPlaceEditable() { InPlaceTextAccessible::install(); }

} // namespace tq
