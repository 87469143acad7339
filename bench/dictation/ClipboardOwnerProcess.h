#pragma once

#include <QByteArray>
#include <QProcess>

// Another program owning the clipboard, as on a desktop: this benchmark's own executable started
// again with --own-clipboard, which serves one plain text from a process of its own. Main thread.
class ClipboardOwnerProcess {
public:
    explicit ClipboardOwnerProcess(const QByteArray &text);
    ~ClipboardOwnerProcess();
    ClipboardOwnerProcess(const ClipboardOwnerProcess &) = delete;
    ClipboardOwnerProcess &operator=(const ClipboardOwnerProcess &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Asks the other process to take the clipboard (again); it does so at once.
    void take();

    // The other process's main, for `argv` ending in --own-clipboard and the text: takes the clipboard
    // for each byte on its standard input, until the input ends. Answers whether it was that process.
    static bool runIfAsked(int argc, char **argv, int *status);

private:
    QProcess m_process;
};
