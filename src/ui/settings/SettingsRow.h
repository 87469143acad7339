#pragma once

#include <QWidget>

class QLabel;

namespace quorvel::ui {

// One line of a settings block: the label (13 px) at the leading edge and the control at the trailing
// edge, at least 12 px apart. Narrower than both, the label wraps; narrower than its longest word and the
// control, the control goes under it. The label names the control for accessibility when the control has no
// name of its own.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString &label, QWidget *control, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QWidget *control() const { return m_control; }

    static constexpr int minimumGap = 12;

private:
    QLabel *m_label;
    QWidget *m_control;
};

} // namespace quorvel::ui
