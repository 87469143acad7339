#pragma once

#include <QLabel>

namespace quorvel::ui {

// A short explanation or an error under a setting: 11 px, secondary or the error colour, wrapped over
// as many lines as it needs in the width it gets (never cut), selectable so it can be copied.
class SettingsNote : public QLabel {
    Q_OBJECT
public:
    SettingsNote(const QString &text, bool error, QWidget *parent = nullptr);

    bool isError() const { return m_error; }
    void setError(bool error);

private:
    bool m_error = false;
};

} // namespace quorvel::ui
