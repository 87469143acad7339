#pragma once

#include <QProxyStyle>

namespace quorvel::ui {

// Fusion with the application's few departures from it. A line edit marked with `ownCaretProperty`
// gets a caret of zero width from the style, because Qt draws a line edit's caret in its text colour
// and the panel draws an accent caret of its own instead (AccentCaret).
class InterfaceStyle : public QProxyStyle {
    Q_OBJECT
public:
    InterfaceStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    static constexpr const char *ownCaretProperty = "quorvelOwnCaret";
};

} // namespace quorvel::ui
