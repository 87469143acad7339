#include "engine/audio/InputDevices.h"

#include "engine/audio/PulseServerInfo.h"

#include <QMediaDevices>

namespace quorvel {

namespace {

// Qt already leaves the monitors of outputs out of its inputs; PipeWire and PulseAudio end their
// names with ".monitor", which keeps them out should a backend list them.
bool isMonitor(const QByteArray &id)
{
    return id.endsWith(".monitor");
}

QList<QAudioDevice> microphones()
{
    QList<QAudioDevice> found = QMediaDevices::audioInputs();
    found.removeIf([](const QAudioDevice &device) { return isMonitor(device.id()); });
    return found;
}

InputDevice describe(const QAudioDevice &device)
{
    return InputDevice{QString::fromUtf8(device.id()), device.description(), isBuiltInSource(device.id())};
}

} // namespace

bool isBuiltInSource(const QByteArray &id)
{
    return id.startsWith("alsa_input.pci-") || id.startsWith("alsa_input.platform-");
}

QList<InputDevice> inputDevices()
{
    QList<InputDevice> devices;
    for (const QAudioDevice &device : microphones())
        devices.append(describe(device));
    return devices;
}

std::optional<qsizetype> chooseAmong(const QList<InputDevice> &devices, const std::optional<QString> &saved,
                                     const std::optional<QString> &systemDefault)
{
    const auto indexWhere = [&](auto predicate) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < devices.size(); ++i) {
            if (predicate(devices[i]))
                return i;
        }
        return std::nullopt;
    };
    if (saved) {
        if (auto index = indexWhere([&](const InputDevice &d) { return d.uid == *saved; }))
            return index;
    }
    if (auto index = indexWhere([](const InputDevice &d) { return d.isBuiltIn; }))
        return index;
    if (systemDefault)
        return indexWhere([&](const InputDevice &d) { return d.uid == *systemDefault; });
    return std::nullopt;
}

std::optional<QAudioDevice> chooseInputDevice(const std::optional<QString> &saved)
{
    const QList<QAudioDevice> found = microphones();
    QList<InputDevice> devices;
    for (const QAudioDevice &device : found)
        devices.append(describe(device));
    // Asked only when the first two rules choose nothing.
    std::optional<qsizetype> index = chooseAmong(devices, saved, std::nullopt);
    if (!index) {
        const std::optional<QByteArray> name = defaultSourceName();
        index = chooseAmong(devices, saved, name ? std::optional(QString::fromUtf8(*name)) : std::nullopt);
    }
    if (!index)
        return std::nullopt;
    return found[*index];
}

} // namespace quorvel
