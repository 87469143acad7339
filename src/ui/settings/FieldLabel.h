#pragma once

#include <QLabel>

namespace quorvel::ui {

// The caption above a field of the mode editor and above the texts of a check result: the text as
// given (callers pass it localized), 11 px semibold, secondary.
class FieldLabel : public QLabel {
    Q_OBJECT
public:
    explicit FieldLabel(const QString &text, QWidget *parent = nullptr);
};

} // namespace quorvel::ui
