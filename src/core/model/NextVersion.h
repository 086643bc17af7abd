#pragma once

namespace tq {

// The answer of the next-version sheet; Cancelled means no release is added.
enum class NextVersion { Cancelled, Major, Minor, Patch, Beta, Final };

} // namespace tq
