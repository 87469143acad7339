#pragma once

#include "engine/audio/Microphone.h"

#include <QAudioDevice>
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
// microphones and are left out. Never blocks.
QList<InputDevice> inputDevices();

// The device to capture from: the one with the saved identifier; else the first built-in one; else
// the system's default source; else none. A saved device that has gone falls back to the built-in
// microphone, not to the default. Asks the sound server for its default: call it off the main thread.
std::optional<QAudioDevice> chooseInputDevice(const std::optional<QString> &saved);

// The rule of chooseInputDevice over a listing: the index of the chosen device, or none.
std::optional<qsizetype> chooseAmong(const QList<InputDevice> &devices, const std::optional<QString> &saved,
                                     const std::optional<QString> &systemDefault);

} // namespace quorvel
