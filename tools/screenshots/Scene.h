#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace quorvel::screenshots {

class Stage;

// One named view of the interface, put on the screen and driven by real input; it saves one picture
// per state through `Stage::capture`. `run` is a free function returning a task (never a capturing
// lambda: its frame must outlive every wait).
struct Scene {
    QString name;
    // Also run at scale 2 (QT_SCALE_FACTOR=2), its pictures named with "@2x".
    bool atScale2 = false;
    QCoro::Task<void> (*run)(Stage &stage) = nullptr;
};

// One list per area of the interface, each in a file of its own (ControlsScenes.cpp, ...); Scenes.cpp
// joins them.
QList<Scene> kitScenes();
QList<Scene> controlsScenes();
QList<Scene> settingsBlockScenes();
QList<Scene> settingsScenes();
QList<Scene> badgeScenes();
QList<Scene> panelScenes();
QList<Scene> shellScenes();
QList<Scene> settingsPageScenes();
QList<Scene> transcriptScenes();

// Every scene, in the order they run.
QList<Scene> allScenes();

} // namespace quorvel::screenshots
