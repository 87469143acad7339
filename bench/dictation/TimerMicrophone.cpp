/*
 * Loads a null source through pactl on construction and unloads it again by index on destruction.
 */
#include "TimerMicrophone.h"

#include <QProcess>

namespace {

// The module's index, or -1.
int pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // A command that runs past 10 s or exits nonzero gives -1. A successful command that prints no
    // number, such as unload-module, gives 0.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const int index = process.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? index : 0;
}

} // namespace

TimerMicrophone::TimerMicrophone()
{
    // Without a sound server address, nothing is loaded and isOpen stays false.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return;
    m_source = pactl({"load-module", "module-null-source", "source_name=" + name(), "format=s16le", "rate=16000",
                      "channels=1", "max_latency_msec=100"});
}

TimerMicrophone::~TimerMicrophone()
{
    if (m_source >= 0)
        pactl({"unload-module", QString::number(m_source)});
}

QString TimerMicrophone::name()
{
    return QStringLiteral("alsa_input.pci-bench.timer");
}
