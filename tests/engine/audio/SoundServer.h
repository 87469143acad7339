#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <thread>

namespace quorvel::test {

// A PulseAudio daemon of this test process alone, in a private runtime folder, so that runs never
// meet each other or the user's own sound server. It starts with one null sink (whose monitor must
// never count as a microphone) and no source; tests add microphones: pipe sources, which hand over
// every piece as it is written, and timer-driven ones, which wake and hand over audio on the
// server's clock as an ALSA microphone does.
class SoundServer {
public:
    SoundServer() = default;
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;
    ~SoundServer();

    // Starts the daemon and points this process's sound clients at it; false with `error` filled
    // when it cannot.
    bool start(QString *error);

    // A pipe source named `name` taking raw signed 16-bit little-endian audio; its module's index.
    int addPipeSource(const QString &name, int rate = 16000, int channels = 1);
    // A timer-driven microphone named `name`, 16 kHz mono signed 16-bit: the monitor of a null sink
    // of its own remapped as a source (so it is no monitor), which gives silence until something is
    // played through that sink. Its two modules' indexes, the source's first.
    std::pair<int, int> addTimerMicrophone(const QString &name);
    // Plays raw 16 kHz mono audio through the timer microphone `name` on a program of its own; the
    // program ends once the server has played all of it, which `playing` then tells.
    void play(const QString &name, const QByteArray &audio);
    bool playing();
    void removeModule(int module);
    void setDefaultSource(const QString &name);
    // Feeds raw audio into a pipe source on a thread of its own (a write may block until the
    // server reads); the previous feed of any source is finished first. Paced: in 20 ms pieces at
    // the pace a microphone speaks (`bytesPerSecond`), else all at once.
    void feed(const QString &name, QByteArray audio, int bytesPerSecond = 0);
    void finishFeeding();
    // Kills the daemon, as a crashing sound server would.
    void kill();
    // Kills the daemon and starts a new one on the same socket, as a restarted sound server.
    bool restart(QString *error);

private:
    QString fifo(const QString &name) const;
    QByteArray pactl(const QStringList &arguments);

    QTemporaryDir m_dir;
    QProcess m_daemon;
    std::thread m_feeder;
    QProcess m_player;
};

// The one sound server of this test process, started before the first test.
SoundServer &soundServer();

} // namespace quorvel::test
