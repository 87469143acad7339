#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace quorvel {
class AppSettings;
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class Crumb;
class PanelState;

// The header over a settings page, 40 high: the topic's title, or while a custom mode is open the
// breadcrumb "Режимы" › the mode's name, whose first step goes back to the list of modes.
class TopicHeader : public QWidget {
    Q_OBJECT
public:
    TopicHeader(DictationController &dictation, PanelState &state, QWidget *parent = nullptr);

    // The name of the mode being edited, trimmed; "Новый режим" when it is blank or the mode is gone.
    static QString editedModeName(const AppSettings &settings, const std::optional<QUuid> &modeID);

    bool showsBreadcrumb() const;
    Crumb *crumb() const { return m_crumb; }
    // The topic's title, or the mode's name after the breadcrumb.
    QLabel *titleLabel() const { return m_title; }

    static constexpr int height = 40;

private:
    void refresh();

    DictationController &m_dictation;
    PanelState &m_state;
    QHBoxLayout *m_row;
    Crumb *m_crumb;
    QLabel *m_chevron;
    QLabel *m_title;
};

} // namespace quorvel::ui
