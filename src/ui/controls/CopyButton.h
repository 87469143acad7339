#pragma once

#include "ui/controls/PillButton.h"

namespace quorvel::ui {

// The copy pill (26 high): "Копировать" with "doc.on.doc", or, while `copied`, "Скопировано" with
// "checkmark" in the accent. The tooltip says what it does in both states.
class CopyButton : public PillButton {
    Q_OBJECT
public:
    explicit CopyButton(bool copied = false, QWidget *parent = nullptr);

    bool isCopied() const { return isHighlighted(); }
    void setCopied(bool copied);

    static constexpr int capsuleHeight = 26;
};

} // namespace quorvel::ui
