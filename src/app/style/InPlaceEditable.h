#pragma once

#include <QString>

namespace tq {

// A widget that shows a text and turns into the field that edits it when it
// is clicked, or when Return or Space is pressed on it (a change's text, a
// category's title, a translation). InPlaceTextAccessible presents such a
// widget to assistive technology as the editable text it stands for.
class InPlaceEditable
{
public:
    virtual ~InPlaceEditable() = default;

    // The text the field edits, as it stands now: empty when there is none,
    // never a placeholder shown in its stead.
    virtual QString editableText() const = 0;
    // Opens the field with the keyboard focus in it, as a click does.
    virtual void beginEditing() = 0;

protected:
    // Registers InPlaceTextAccessible's factory, before any interface is
    // made for this widget.
    InPlaceEditable();
    InPlaceEditable(const InPlaceEditable &) = default;
    InPlaceEditable &operator=(const InPlaceEditable &) = default;
};

} // namespace tq
