/*
 * A small window, used as a test target, that is driven line by line over standard input and
 * reports over standard output. A socket notifier on standard input calls readCommands. Complete
 * lines are passed to run, which focuses a field, puts sample or large data on the clipboard, or
 * dumps the clipboard's formats. An event filter on both line edits reports every key press with
 * its native scan code and modifiers. Each text change is reported as base64, so any text stays on
 * one output line. Output lines are flushed at once, so the process that drives the window sees
 * each one when it is written.
 */
#include "PasteTarget.h"

#include "SampleClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

// All widgets and the notifier have this window as their parent, which deletes them with it.
PasteTarget::PasteTarget()
    : m_text(new QLineEdit(this)), m_password(new QLineEdit(this)), m_log(new QPlainTextEdit(this)),
      m_input(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    setWindowTitle(QStringLiteral("Paste target"));
    m_text->setObjectName(QStringLiteral("text"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_log->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_password);
    layout->addWidget(m_log);

    for (QLineEdit *field : {m_text, m_password}) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this, field](const QString &text) {
            m_log->appendPlainText(field->objectName() + QStringLiteral(": ") + text);
            // The text is sent as base64, so a newline or any other byte in the field cannot break
            // the one-line output format.
            say("text " + field->objectName().toUtf8() + ' ' + text.toUtf8().toBase64());
        });
    }
    connect(m_input, &QSocketNotifier::activated, this, &PasteTarget::readCommands);
}

void PasteTarget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag makes "ready" appear only once, even if the window is shown again.
    if (!m_announced) {
        m_announced = true;
        // The window manager maps the window a moment after Qt shows it.
        QTimer::singleShot(0, this, [] { say("ready"); });
    }
}

bool PasteTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QByteArrayList mods;
        if (key->modifiers() & Qt::ControlModifier)
            mods << "ctrl";
        if (key->modifiers() & Qt::ShiftModifier)
            mods << "shift";
        if (key->modifiers() & Qt::AltModifier)
            mods << "alt";
        if (key->modifiers() & Qt::MetaModifier)
            mods << "meta";
        // Ctrl+Shift+A, for example, gives "mods=ctrl+shift". A key with no modifier gives an
        // empty "mods=".
        say("key code=" + QByteArray::number(key->nativeScanCode()) + " mods=" + mods.join('+'));
    }
    // The event is handed to the base filter rather than stopped, so the field still receives the
    // key.
    return QWidget::eventFilter(watched, event);
}

void PasteTarget::readCommands()
{
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // End of input or a read error turns the notifier off, so it does not keep firing, and then
    // ends the application.
    if (got <= 0) {
        m_input->setEnabled(false);
        QApplication::quit();
        return;
    }
    // A read may end in the middle of a line. The rest waits in m_pending until its newline
    // arrives, so "focus te" followed by "xt\ndump\n" runs two commands.
    m_pending.append(buffer, got);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // trimmed also drops a trailing carriage return, so lines ending in CRLF match too.
        const QByteArray command = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        run(command);
    }
}

void PasteTarget::run(const QByteArray &command)
{
    if (command == "focus text") {
        focus(m_text, "text");
    } else if (command == "focus password") {
        focus(m_password, "password");
    } else if (command == "copy") {
        auto *data = new QMimeData;
        for (const auto &[format, bytes] : sampleClipboard())
            data->setData(format, bytes);
        QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        say("copied");
    } else if (command.startsWith("copy-large ")) {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), QByteArrayLiteral("small"));
        // The size starts after the 11 characters of "copy-large ". If the number does not parse,
        // toLongLong gives 0 and the formats are empty.
        const qint64 size = command.mid(11).toLongLong();
        data->setData(QStringLiteral("application/x-large"), largeData(size));
        // A second large format, one byte longer, so that two transfers in pieces run at once.
        data->setData(QStringLiteral("application/x-large-too"), largeData(size + 1));
        QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        say("copied");
    } else if (command == "dump") {
        dumpClipboard();
    }
}

void PasteTarget::focus(QLineEdit *field, const char *name)
{
    activateWindow();
    raise();
    field->setFocus(Qt::OtherFocusReason);
    // Focus arrives once the window manager has activated the window.
    auto *poll = new QTimer(this);
    // The check runs every 10 ms and deletes its own timer once the window is active and the field
    // has focus, so "focused" is reported only once.
    connect(poll, &QTimer::timeout, this, [this, field, name, poll] {
        if (isActiveWindow() && field->hasFocus()) {
            poll->deleteLater();
            say(QByteArray("focused ") + name);
        }
    });
    poll->start(10);
}

void PasteTarget::dumpClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // If there is no clipboard data, only "dump end" is written.
    if (data) {
        for (const QString &format : data->formats())
            say("clipboard " + format.toUtf8() + ' ' + data->data(format).toBase64());
    }
    say("dump end");
}

void PasteTarget::say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Flushing each line makes it visible at once, even when stdout is a pipe and therefore
    // block-buffered.
    std::fflush(stdout);
}
