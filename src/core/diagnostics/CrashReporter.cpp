/*
 * Queues diagnostic reports from the spool, the hang watchdog and callers, and posts them one at a
 * time to the backend's diagnostics endpoint. Bodies built from JSON payloads are queued ready to
 * send. Spool records are queued as paths and are read, and removed, only when their turn comes.
 * sendNext keeps at most one reply in flight and pulls the next item when that reply finishes.
 * start calls startCapture first, so this process's own session is claimed, and therefore skipped,
 * before the spool lists what ended sessions left.
 */
#include "core/diagnostics/CrashReporter.h"

#include "BuildConfig.h"
#include "base/BackendContract.h"
#include "base/JsonFormat.h"
#include "core/diagnostics/HangWatchdog.h"
#include "platform/PlatformServices.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QSysInfo>

namespace quorvel {

namespace {

bool listsAny(const QJsonObject &payload, const QString &key)
{
    const QJsonValue list = payload.value(key);
    // A missing key, a value that is not an array and an empty array all count as absent, so an
    // empty crash list does not make a report a crash.
    return list.isArray() && !list.toArray().isEmpty();
}

QByteArray uploadBody(const QString &kind, const QJsonObject &payload)
{
    // The version and OS name are read when the body is built. A spool record from an earlier run
    // is built only when its turn comes, so it carries the current values.
    return json::compact(QJsonObject{
        {QStringLiteral("kind"), kind},
        {QStringLiteral("payload"), payload},
        {QStringLiteral("app_version"), QuorvelAPI::appVersion()},
        {QStringLiteral("os_version"), QSysInfo::prettyProductName()},
    });
}

} // namespace

CrashReporter::CrashReporter(std::unique_ptr<DiagnosticsSpool> spool, QuorvelAPI api, DiagnosticsConstants constants,
                             QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_constants(constants), m_spool(std::move(spool))
{
}

CrashReporter::~CrashReporter()
{
    // The watchdog's thread writes into the spool, which goes away (disarming the crash handler) after it.
    delete m_watchdog;
    // An upload already sent goes on without us.
}

CrashReporter &CrashReporter::shared()
{
    // Never destroyed: a crash while the process tears down is still recorded.
    static CrashReporter *const reporter =
        new CrashReporter(platformServices().diagnosticsSpool(defaultSpoolFolder()), QuorvelAPI());
    return *reporter;
}

QString CrashReporter::defaultSpoolFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString app = build::isDevelopmentBuild ? QStringLiteral("Quorvel Dev") : QStringLiteral("Quorvel");
    return data + u'/' + app + QStringLiteral("/diagnostics");
}

void CrashReporter::startCapture()
{
    // m_capturing is set even when open() fails, so a failed claim is not retried. Without a spool
    // there is nothing to claim.
    if (m_capturing || !m_spool)
        return;
    m_capturing = true;
    const QByteArray version = QuorvelAPI::appVersion().toUtf8();
    // When the spool cannot be opened, no crash handler or watchdog is made and m_watchdog stays
    // null, which the destructor's delete accepts.
    if (m_spool->open()) {
        m_spool->armCrashHandler(version);
        m_watchdog = new HangWatchdog(*m_spool, version, m_constants);
        // hangEnded is emitted on the watchdog's thread. This reporter is the context object, so
        // the lambda is queued to this object's thread and the queue is only touched there.
        connect(m_watchdog, &HangWatchdog::hangEnded, this, [this](const QString &path) { enqueue(path); });
        m_watchdog->start();
    }
}

void CrashReporter::start()
{
    if (m_started || !m_spool)
        return;
    m_started = true;
    startCapture();
    // Only paths are queued here. Each file is read and deleted when it is about to be sent.
    const QStringList records = m_spool->pendingRecords();
    for (const QString &record : records)
        enqueue(record);
}

void CrashReporter::didReceiveDiagnosticPayloads(const QList<QByteArray> &payloads)
{
    for (const QByteArray &payload : payloads) {
        // A payload that is not a JSON object gives nullopt and is skipped.
        if (std::optional<QByteArray> body = bodyOfPayload(payload))
            enqueue(std::move(*body));
    }
}

QString CrashReporter::kind(const QJsonObject &payload)
{
    if (listsAny(payload, QStringLiteral("crashDiagnostics")))
        return QStringLiteral("crash");
    if (listsAny(payload, QStringLiteral("hangDiagnostics")))
        return QStringLiteral("hang");
    return QStringLiteral("diagnostic");
}

void CrashReporter::upload(const QString &kind, const QJsonObject &payload)
{
    enqueue(uploadBody(kind, payload));
}

std::optional<QByteArray> CrashReporter::bodyOfPayload(const QByteArray &payload) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    return uploadBody(kind(object), object);
}

std::optional<QByteArray> CrashReporter::bodyOf(const Pending &pending) const
{
    if (const QByteArray *body = std::get_if<QByteArray>(&pending))
        return *body;
    // take removes the file whether or not it could be read, so an unreadable or oversized record
    // is dropped, not retried.
    const std::optional<QByteArray> record = m_spool->take(std::get<QString>(pending), m_constants.maxRecordBytes);
    if (!record)
        return std::nullopt;
    return bodyOfPayload(*record);
}

void CrashReporter::enqueue(Pending pending)
{
    m_queue.append(std::move(pending));
    sendNext();
}

void CrashReporter::sendNext()
{
    // The loop moves past dropped items so one bad record does not hold up the rest. It stops as
    // soon as a post is in flight.
    while (!m_inFlight && !m_queue.isEmpty()) {
        const std::optional<QByteArray> body = bodyOf(m_queue.takeFirst());
        QNetworkAccessManager *session = m_api.session();
        // Without a network session, the item is still taken off the queue and is discarded.
        if (!body || session == nullptr)
            continue;
        QNetworkRequest request(m_api.endpointURL(backend::diagnosticsPath));
        request.setHeader(QNetworkRequest::ContentTypeHeader, backend::jsonContentType);
        request.setTransferTimeout(int(m_constants.uploadTimeout.count()));
        QNetworkReply *reply = session->post(request, *body);
        // m_inFlight is a QPointer. If the reply is destroyed, it reads null and a later enqueue
        // can send again.
        m_inFlight = reply;
        // deleteLater only defers the deletion, so the next slot still runs while the reply is
        // alive.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        connect(reply, &QNetworkReply::finished, this, [this] {
            // Clearing the pointer before sendNext lets its while loop take the next item.
            m_inFlight = nullptr;
            sendNext();
        });
    }
}

} // namespace quorvel
