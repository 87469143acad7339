#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <thread>

namespace quorvel::test {

// A PulseAudio daemon of this test process alone, in a private runtime folder, so that runs never
// meet each other or the user's own sound server. It starts with one null sink (whose monitor must
// never count as a microphone) and no source; tests add pipe sources as microphones.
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
    void removeModule(int module);
    void setDefaultSource(const QString &name);
    // Feeds raw audio into a pipe source on a thread of its own (a write may block until the
    // server reads); the previous feed of any source is finished first. Paced: in 20 ms pieces at
    // the pace a microphone speaks (`bytesPerSecond`), else all at once.
    void feed(const QString &name, QByteArray audio, int bytesPerSecond = 0);
    void finishFeeding();
    // Kills the daemon, as a crashing sound server would.
    void kill();

private:
    QString fifo(const QString &name) const;
    QByteArray pactl(const QStringList &arguments);

    QTemporaryDir m_dir;
    QProcess m_daemon;
    std::thread m_feeder;
};

// The one sound server of this test process, started before the first test.
SoundServer &soundServer();

} // namespace quorvel::test
