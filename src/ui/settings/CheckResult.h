#pragma once

#include <QWidget>

class QLabel;

namespace quorvel::ui {

class ClampedText;

// The outcome of a successful check: "Было" over the checked text (14 px, the text colour at 0.66, at
// most four lines) and "Стало" over the rewrite (17 px, shown whole). Both texts can be selected and
// copied.
class CheckResult : public QWidget {
    Q_OBJECT
public:
    CheckResult(const QString &source, const QString &result, QWidget *parent = nullptr);

    QString source() const;
    QString result() const;
    void setSource(const QString &source);

    ClampedText *sourceView() const { return m_source; }
    QLabel *resultView() const { return m_result; }

    static constexpr int sourceLines = 4;

private:
    ClampedText *m_source;
    QLabel *m_result;
};

} // namespace quorvel::ui
