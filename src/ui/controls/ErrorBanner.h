#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel::ui {

class PillButton;

// A strip that reports an error: the message (12 px, the error colour, wrapped over as many lines as
// it needs) and, when there is an action, a pill button (26 high) at the trailing end, on the error
// colour at 0.1 opacity, padded 20 x 9.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString title;
        std::function<void()> perform;
    };

    ErrorBanner(const QString &message, std::optional<Action> action, QWidget *parent = nullptr);

    QString message() const;
    // The action's button, or none.
    PillButton *actionButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
    PillButton *m_button = nullptr;
};

} // namespace quorvel::ui
