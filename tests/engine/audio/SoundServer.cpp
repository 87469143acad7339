/*
 * Runs a private PulseAudio daemon for the tests and drives it through its command-line clients.
 * `start` writes a config into the temporary folder, launches the daemon in the foreground with
 * that folder as its home and runtime directory, then exports `PULSE_SERVER` so every sound client
 * of this process reaches its socket. Microphones are modules loaded with `pactl`, whose printed
 * index is the handle. `feed` writes into a pipe source's fifo on a thread, and `play` runs
 * `pacat` into a timer microphone's sink. The destructor stops the player, then the feeder, then
 * the daemon.
 */
#include "engine/audio/SoundServer.h"

#include "support/Programs.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel::test {

SoundServer::~SoundServer()
{
    // The player and the feeder are stopped while the daemon still runs, so a feeder write blocked
    // on the fifo can still be drained before `join` waits for it.
    m_player.kill();
    m_player.waitForFinished();
    finishFeeding();
    kill();
}

bool SoundServer::start(QString *error)
{
    const QString dir = m_dir.path();
    // Owner-only access (0700), since this folder doubles as the daemon's home and runtime
    // directory.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(dir + "/daemon.pa");
    if (!config.open(QIODevice::WriteOnly)) {
        *error = "cannot write the daemon's configuration";
        return false;
    }
    // Anonymous auth on a socket inside the folder lets clients connect without a cookie; the null
    // sink `speakers` is the only sink or source the daemon starts with.
    config.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
                                "load-module module-null-sink sink_name=speakers\n")
                     .arg(dir)
                     .toUtf8());
    config.close();

    // The daemon's home and runtime folders are ours, so it works as root and without a session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir);
    environment.insert("XDG_RUNTIME_DIR", dir);
    environment.insert("XDG_CONFIG_HOME", dir + "/config");
    environment.insert("PULSE_RUNTIME_PATH", dir);
    m_daemon.setProcessEnvironment(environment);
    // A socket left by a daemon that was killed would be refused.
    QFile::remove(dir + "/native");
    // The daemon's stderr reaches the test log; its stdout stays inside the QProcess.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // `-n` skips the default script so only `daemon.pa` loads; `--daemonize=no` keeps it as the
    // child that `kill` can reach; `--exit-idle-time=-1` keeps it alive between tests.
    m_daemon.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "--use-pid-file=no",
                                  "--log-target=stderr", "--log-level=error", "-F", dir + "/daemon.pa"});
    if (!m_daemon.waitForStarted()) {
        *error = "cannot start pulseaudio: " + m_daemon.errorString();
        return false;
    }
    // Set in this process's own environment, so `pactl`, `pacat` and the code under test all find
    // this daemon; `/dev/null` as client config keeps the user's client settings out.
    qputenv("PULSE_SERVER", ("unix:" + dir + "/native").toUtf8());
    qputenv("PULSE_RUNTIME_PATH", dir.toUtf8());
    qputenv("PULSE_CLIENTCONFIG", "/dev/null");

    // Ready once it answers.
    QDeadlineTimer deadline(std::chrono::seconds(20));
    // Up to 20 s in all: each `pactl info` may take 5 s, tries are 20 ms apart, and a daemon that
    // has already exited ends the wait at once.
    while (!deadline.hasExpired()) {
        QProcess info;
        info.start("pactl", {"info"});
        if (info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0)
            return true;
        if (m_daemon.state() != QProcess::Running)
            break;
        QThread::msleep(20);
    }
    *error = "pulseaudio did not come up";
    return false;
}

// For `mic` this is `<dir>/mic.fifo`; the same path goes to the pipe source as `file=` and is
// opened by `feed`.
QString SoundServer::fifo(const QString &name) const
{
    return m_dir.filePath(name + ".fifo");
}

QByteArray SoundServer::pactl(const QStringList &arguments)
{
    // `load-module` prints the module index on a line of its own; trimming lets `toInt` parse it.
    return runProgram("pactl", arguments).trimmed();
}

int SoundServer::addPipeSource(const QString &name, int rate, int channels)
{
    const QByteArray module =
        pactl({"load-module", "module-pipe-source", "source_name=" + name, "file=" + fifo(name), "format=s16le",
               QString("rate=%1").arg(rate), QString("channels=%1").arg(channels)});
    bool ok = false;
    // A failed load gives -1 and a non-fatal test failure, so the test goes on.
    const int index = module.toInt(&ok);
    EXPECT_TRUE(ok) << "no pipe source " << name.toStdString();
    return ok ? index : -1;
}

std::pair<int, int> SoundServer::addTimerMicrophone(const QString &name)
{
    // The sink is named `<name>_speaker`, the sink `play` sends audio to; the remapped source
    // reads that sink's monitor.
    const QByteArray sink = pactl({"load-module", "module-null-sink", "sink_name=" + name + "_speaker", "format=s16le",
                                   "rate=16000", "channels=1"});
    const QByteArray source =
        pactl({"load-module", "module-remap-source", "source_name=" + name, "master=" + name + "_speaker.monitor",
               "format=s16le", "rate=16000", "channels=1", "remix=no"});
    bool sinkOk = false;
    bool sourceOk = false;
    const int sinkModule = sink.toInt(&sinkOk);
    const int sourceModule = source.toInt(&sourceOk);
    EXPECT_TRUE(sinkOk && sourceOk) << "no timer microphone " << name.toStdString();
    return {sourceOk ? sourceModule : -1, sinkOk ? sinkModule : -1};
}

void SoundServer::play(const QString &name, const QByteArray &audio)
{
    // A QProcess cannot start again while running, so the previous sound is first played to its
    // end.
    m_player.waitForFinished();
    QFile file(m_dir.filePath(name + ".raw"));
    if (!file.open(QIODevice::WriteOnly) || file.write(audio) != audio.size()) {
        ADD_FAILURE() << "cannot write the audio to play";
        return;
    }
    file.close();
    m_player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_player.setStandardInputFile(file.fileName());
    m_player.start("pacat", {"--playback", "--raw", "--device=" + name + "_speaker", "--format=s16le", "--rate=16000",
                             "--channels=1"});
    EXPECT_TRUE(m_player.waitForStarted());
}

bool SoundServer::playing()
{
    if (m_player.state() == QProcess::NotRunning)
        return false;
    // A zero timeout lets QProcess notice that the player has exited without an event loop, then
    // returns at once.
    m_player.waitForFinished(0);
    return m_player.state() != QProcess::NotRunning;
}

void SoundServer::removeModule(int module)
{
    pactl({"unload-module", QString::number(module)});
}

void SoundServer::setDefaultSource(const QString &name)
{
    pactl({"set-default-source", name});
}

void SoundServer::feed(const QString &name, QByteArray audio, int bytesPerSecond)
{
    // Only one feeder thread exists at a time; the previous one is joined before it is replaced.
    finishFeeding();
    m_feeder = std::thread([path = fifo(name).toStdString(), audio = std::move(audio), bytesPerSecond] {
        // Opening a fifo for writing blocks until the source opens it for reading; if it fails,
        // the thread ends without writing anything.
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        // 20 ms of audio, rounded down to a multiple of 4 bytes to keep frames whole: 32000
        // bytes/s gives 32000/50 = 640. Without a rate, the whole audio is one piece.
        const qsizetype piece = bytesPerSecond > 0 ? (bytesPerSecond / 50) & ~qsizetype(3) : audio.size();
        const auto start = std::chrono::steady_clock::now();
        qsizetype written = 0;
        // Deadlines count from `start`, so sleeps don't drift: after the third piece the thread
        // sleeps until 60 ms.
        for (int pieces = 1; written < audio.size(); ++pieces) {
            const qsizetype end = std::min(audio.size(), written + piece);
            // Loops over short writes; a failed write closes the fifo and ends the feed.
            while (written < end) {
                const ssize_t n = ::write(fd, audio.constData() + written, size_t(end - written));
                if (n <= 0) {
                    ::close(fd);
                    return;
                }
                written += n;
            }
            if (bytesPerSecond > 0)
                std::this_thread::sleep_until(start + pieces * std::chrono::milliseconds(20));
        }
        ::close(fd);
    });
}

void SoundServer::finishFeeding()
{
    if (m_feeder.joinable())
        m_feeder.join();
}

void SoundServer::kill()
{
    // Does nothing when the daemon is not running, so `restart` and the destructor can call it
    // after an earlier `kill`.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.kill();
    m_daemon.waitForFinished();
}

// The same folder gives the same socket path and environment. The new daemon loads only
// `daemon.pa`, so modules added earlier are gone.
bool SoundServer::restart(QString *error)
{
    kill();
    return start(error);
}

// Built on first call and destroyed at exit, when its destructor stops the player, feeder and
// daemon.
SoundServer &soundServer()
{
    static SoundServer server;
    return server;
}

} // namespace quorvel::test
