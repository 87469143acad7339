#pragma once

#include "engine/audio/Microphone.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>

namespace quorvel {

// Whether a source is a microphone built into the machine, told by its name. PulseAudio and
// PipeWire name the sources of ALSA cards after the bus the card sits on
// ("alsa_input.pci-0000_00_1f.3.analog-stereo", "alsa_input.usb-…", Bluetooth ones "bluez_input.…"):
// a card on the PCI bus or on the system-on-chip's platform bus is part of the machine.
bool isBuiltInSource(const QByteArray &id);

// The microphones for the settings list, in the sound server's order. Monitors of outputs are not
// microphones and are left out. Kept current by the shared connection's watch of the server; only the
// first call (or the first after the server was lost) waits for the server to answer, a round trip
// to the local server, at most a second when it hangs. Empty without a server. It blocks the calling
// thread while it waits: the interface uses the two below.
QList<InputDevice> inputDevices();

// What this process knows of the microphones without waiting: the server's current listing while the
// connection is up, else the last listing it got (before the server was lost); none before the
// server ever answered. On the main thread.
std::optional<QList<InputDevice>> knownInputDevices();

// The microphones once the server answers, connecting first when needed; the calling (main) thread
// never waits. Empty when the server cannot be reached (the connection gives up after its limit).
// Ends with Cancelled when `stop` fires first.
QCoro::Task<QList<InputDevice>> listInputDevices(std::stop_token stop = {});

// The device to capture from: the one with the saved identifier; else the first built-in one; else
// the system's default source; else none. A saved device that has gone falls back to the built-in
// microphone, not to the default. Waits for the server as inputDevices() does.
std::optional<InputDevice> chooseInputDevice(const std::optional<QString> &saved);

// The rule of chooseInputDevice over a listing: the index of the chosen device, or none.
std::optional<qsizetype> chooseAmong(const QList<InputDevice> &devices, const std::optional<QString> &saved,
                                     const std::optional<QString> &systemDefault);

} // namespace quorvel
