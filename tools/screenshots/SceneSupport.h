#pragma once

#include "Stage.h"

#include <QCoro/QCoroTask>
#include <QString>

class QLabel;
class QMenu;
class QWidget;

namespace quorvel::screenshots {

// Pictures of one control in each of its states, taken after real input: "<base>-normal" (pointer
// away), "-hover", "-pressed" (button held, then released away from it so nothing is clicked),
// "-focused" (reached by Tab from the keyboard) and "-disabled" (pointer over it).
QCoro::Task<void> captureStates(Stage &stage, QWidget *control, QString base);

// A row of widgets side by side, for a picture of several variants at once.
QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 12);
// A caption in the secondary colour.
QLabel *caption(const QString &text);

// The menus the interface shows, built as their owners build them.
QMenu *modeMenu();
QMenu *microphoneMenu();

} // namespace quorvel::screenshots
