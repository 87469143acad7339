#include "Scene.h"

namespace quorvel::screenshots {

// To add an area: write `QList<Scene> <area>Scenes()` in a file of its own, declare it in Scene.h and
// add it here.
QList<Scene> allScenes()
{
    return kitScenes() + controlsScenes() + settingsBlockScenes() + settingsPageScenes() + settingsScenes() +
           badgeScenes() + shellScenes() + panelScenes() + transcriptScenes();
}

} // namespace quorvel::screenshots
