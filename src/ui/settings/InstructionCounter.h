#pragma once

#include "core/theme/Theme.h"

#include <QWidget>

namespace quorvel::ui {

// The count of an instruction's Unicode scalars against its limit, "312 / 1000", at 10.5 px medium with
// digits of equal width; in the accent once the limit is reached, else secondary. A number, not a
// sentence, so it is not localized.
class InstructionCounter : public QWidget {
    Q_OBJECT
public:
    InstructionCounter(qsizetype limit, QWidget *parent = nullptr);

    qsizetype count() const { return m_count; }
    void setCount(qsizetype count);
    QString text() const;
    ThemeColor colour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qsizetype m_limit;
    qsizetype m_count = 0;
};

} // namespace quorvel::ui
