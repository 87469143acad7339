#pragma once

// The floor the application's start is measured against: a bare Qt Widgets program that shows a tray
// icon, builds a hidden frameless panel of twenty labels, links Qt Multimedia and opens a libpulse
// context, then prints "Ready" once its event loop is idle. Runs inside the benchmark's own
// executable, started again with --floor.
int runFloorProgram(int argc, char **argv);
