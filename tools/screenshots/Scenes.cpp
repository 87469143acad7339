#include "Scene.h"

namespace quorvel::screenshots {

// To add an area: write `QList<Scene> <area>Scenes()` in a file of its own, declare it in Scene.h and
// add it here. The settings blocks come last: after the instruction field's scene (long typing with
// remapped keys) Xvfb and openbox were seen to leave the next new window unmapped for seconds.
QList<Scene> allScenes()
{
    return kitScenes() + controlsScenes() + badgeScenes() + shellScenes() + panelScenes() + transcriptScenes() +
           settingsPageScenes() + settingsScenes() + settingsBlockScenes();
}

} // namespace quorvel::screenshots
