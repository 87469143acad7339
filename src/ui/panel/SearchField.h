#pragma once

#include <QWidget>

class QLineEdit;
class QAbstractButton;

namespace quorvel::ui {

// The sidebar's search field: a magnifying glass, a one-line field with the placeholder "Поиск" and,
// while the field holds text, a clear button, on a rounded field fill 26 px high.
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *edit() const { return m_edit; }
    QAbstractButton *clearButton() const { return m_clear; }

    static constexpr int fieldHeight = 26;

signals:
    // Every change of the text, typed or set.
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_edit;
    QAbstractButton *m_clear;
};

} // namespace quorvel::ui
