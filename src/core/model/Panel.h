#pragma once

#include <optional>

namespace tq {

// The panels of a document window, by their stored number.
enum class Panel {
    Welcome = 0,
    Changes = 1,
    Templates = 2,
    Config = 3,
    Publish = 4,
    RtfTemplate = 5,
    CommitSelector = 6,
};

// The panel with this number, or none for any other number.
inline std::optional<Panel> panelFromRawValue(int value)
{
    if (value < 0 || value > 6)
        return std::nullopt;
    return static_cast<Panel>(value);
}

// Any number that names no panel means the welcome panel.
inline Panel panelOrWelcome(int value) { return panelFromRawValue(value).value_or(Panel::Welcome); }

} // namespace tq
