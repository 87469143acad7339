#pragma once

#include "engine/audio/Microphone.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Whether a source is a microphone built into the machine, told by its name. PulseAudio and
// PipeWire name the sources of ALSA cards after the bus the card sits on
// ("alsa_input.pci-0000_00_1f.3.analog-stereo", "alsa_input.usb-…", Bluetooth ones "bluez_input.…"):
// a card on the PCI bus or on the system-on-chip's platform bus is part of the machine.
bool isBuiltInSource(const QByteArray &id);

// The microphones for the settings list, in the sound server's order. Monitors of outputs are not
// microphones and are left out. Kept current by the shared connection's watch of the server; only the
// first call (or the first after the server was lost) waits for the server to answer, a round trip
// to the local server, at most a second when it hangs. Empty without a server.
QList<InputDevice> inputDevices();

// The device to capture from: the one with the saved identifier; else the first built-in one; else
// the system's default source; else none. A saved device that has gone falls back to the built-in
// microphone, not to the default. Waits for the server as inputDevices() does.
std::optional<InputDevice> chooseInputDevice(const std::optional<QString> &saved);

// The rule of chooseInputDevice over a listing: the index of the chosen device, or none.
std::optional<qsizetype> chooseAmong(const QList<InputDevice> &devices, const std::optional<QString> &saved,
                                     const std::optional<QString> &systemDefault);

} // namespace quorvel
