#pragma once

namespace quorvel::ui {

// A text field that lets the user change only part of its text (the caption editor: the confirmed text,
// never the dimmed tail). Whatever edits such a field from outside its own key handling, the
// application's edit menu above all, asks it before it offers or runs cut, paste or delete.
class PartlyEditable {
public:
    virtual ~PartlyEditable() = default;

    // Whether the current selection (or, without one, the text at the caret) may be replaced or
    // removed now.
    virtual bool allowsSelectionEdit() const = 0;
};

} // namespace quorvel::ui
