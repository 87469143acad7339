#pragma once

#include "core/api/QuorvelAPI.h"
#include "core/diagnostics/DiagnosticsConstants.h"
#include "platform/DiagnosticsSpool.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class QNetworkReply;

namespace quorvel {

class HangWatchdog;

// Sends the crash and hang reports of the application to the backend, without any action of the user
// and without a token.
//
// The reports come from our own sources: the crash handler and the hang watchdog write records into a
// spool folder; start() delivers what earlier runs left there, and a hang is delivered as soon as the
// main thread is back. Each record is a payload object whose crash or hang list gives its kind.
//
// Uploads go out one after the other in the order they were delivered; their answers are never looked
// at and nothing is retried. Main thread only.
class CrashReporter : public QObject {
    Q_OBJECT
public:
    // Without a spool (none on this system) the reporter only uploads what it is given.
    CrashReporter(std::unique_ptr<DiagnosticsSpool> spool, QuorvelAPI api, DiagnosticsConstants constants = {},
                  QObject *parent = nullptr);
    ~CrashReporter() override;

    // The process-wide reporter over the platform's spool in the default folder and the default
    // client; made on first use on the main thread and kept for the life of the process.
    static CrashReporter &shared();

    // "<generic data folder>/Quorvel/diagnostics" ("Quorvel Dev" for a development build).
    static QString defaultSpoolFolder();

    // Claims a session in the spool, installs the crash handler and starts the hang watchdog: what must
    // run early, so a crash or hang of the start-up itself is recorded. Once; later calls do nothing.
    void startCapture();
    // startCapture() if it has not run, then delivers the records that ended sessions left (the
    // application does this once it is ready: nothing there is urgent). Once; later calls do nothing.
    void start();

    // Uploads each payload (the JSON of one report) in the order given; one that is not a JSON object
    // is skipped.
    void didReceiveDiagnosticPayloads(const QList<QByteArray> &payloads);

    // "crash" when the payload lists crash diagnostics, else "hang" when it lists hang diagnostics,
    // else "diagnostic".
    static QString kind(const QJsonObject &payload);

    // Sends {kind, payload, app_version, os_version} to "api/v1/diagnostics" and forgets it.
    void upload(const QString &kind, const QJsonObject &payload);

private:
    // A body ready to send, or a spool record read only when its turn comes.
    using Pending = std::variant<QByteArray, QString>;

    void enqueue(Pending pending);
    void sendNext();
    std::optional<QByteArray> bodyOf(const Pending &pending) const;
    std::optional<QByteArray> bodyOfPayload(const QByteArray &payload) const;

    const QuorvelAPI m_api;
    const DiagnosticsConstants m_constants;
    std::unique_ptr<DiagnosticsSpool> m_spool;
    bool m_capturing = false;
    bool m_started = false;
    HangWatchdog *m_watchdog = nullptr;
    QList<Pending> m_queue;
    QPointer<QNetworkReply> m_inFlight;
};

} // namespace quorvel
