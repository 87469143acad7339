#pragma once

#include <QWidget>

namespace quorvel::ui {

// The panel's page until its real views are in place: the program's name on the panel's background.
class PanelPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit PanelPlaceholder(QWidget *parent = nullptr);
};

} // namespace quorvel::ui
