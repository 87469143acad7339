#pragma once

#include <QProxyStyle>

namespace quorvel::ui {

// Fusion with the application's own looks where Fusion's would stand out: menus and tool tips
// (PopupLook), text fields (FieldLook), and a caret of zero width for a line edit marked with
// `ownCaretProperty`, because Qt draws a line edit's caret in its text colour and the panel draws an
// accent caret of its own instead (AccentCaret).
class InterfaceStyle : public QProxyStyle {
    Q_OBJECT
public:
    InterfaceStyle();

    // Menus and tool tips are rounded and translucent at their corners only where a compositor shows
    // that; the application says so once it knows (default: not).
    static void setTranslucentPopups(bool translucent);
    static bool translucentPopups();

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget = nullptr) const override;

    static constexpr const char *ownCaretProperty = "quorvelOwnCaret";
};

} // namespace quorvel::ui
