#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel::ui {

// One block of a settings page: the optional title (11 px semibold, secondary) above the content, in a
// column with spacing 10, padded 14 above and below, full width; a 1-px separator runs along its bottom
// edge unless it is the last block of its page.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    SettingsSection(std::optional<QString> title, bool last, QWidget *parent = nullptr);

    // Appends a row, note or control below the others.
    void addContent(QWidget *content);
    void addContent(QLayout *content);

    QLabel *titleLabel() const { return m_title; }
    bool isLast() const { return m_last; }
    // A page whose blocks come and go (the mode editor's) moves the mark to its new last block.
    void setLast(bool last);

    static constexpr int verticalPadding = 14;
    static constexpr int spacing = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    QLabel *m_title = nullptr;
    bool m_last;
};

} // namespace quorvel::ui
