/*
 * Tests CrashReporter and HangWatchdog: which kind a payload is uploaded as, the shape and headers
 * of diagnostics uploads, delivery of records that earlier runs left in a spool folder, and hang
 * detection on the main thread. DiagnosticsFixture supplies a development server, a spool folder,
 * a network object and helpers such as makeReporter, writeRecord, uploads, kinds and
 * waitForUploads. Tests feed payloads directly or write spool files, start a reporter, then
 * inspect what reached api/v1/diagnostics. Unwatched wraps a real spool so the watchdog's fallback
 * path can be exercised.
 */
#include "DiagnosticsFixture.h"

#include "core/diagnostics/HangWatchdog.h"

#include <QEventLoop>
#include <QSysInfo>
#include <QTcpServer>
#include <QTimer>

#include <thread>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString diagnosticsPath = QStringLiteral("api/v1/diagnostics");

// A spool on a system whose event loop cannot be watched: the watchdog has the loop beat.
class Unwatched final : public DiagnosticsSpool {
public:
    // Each override shown forwards unchanged to the wrapped spool; the DiagnosticsSpool members it
    // does not override keep their base behaviour.
    explicit Unwatched(std::unique_ptr<DiagnosticsSpool> spool) : m_spool(std::move(spool)) {}
    bool open() override { return m_spool->open(); }
    bool armCrashHandler(const QByteArray &appVersion) override { return m_spool->armCrashHandler(appVersion); }
    QStringList pendingRecords() const override { return m_spool->pendingRecords(); }
    std::optional<QByteArray> take(const QString &record, qint64 maxBytes) override
    {
        return m_spool->take(record, maxBytes);
    }
    QString writeHangRecord(int sequence, const QByteArray &contents) override
    {
        return m_spool->writeHangRecord(sequence, contents);
    }

private:
    // Owns the wrapped spool for the wrapper's lifetime.
    std::unique_ptr<DiagnosticsSpool> m_spool;
};

} // namespace

TEST(CrashReporterKind, ACrashComesBeforeAHangBeforeAnythingElse)
{
    const QJsonArray one{QJsonObject{}};
    const struct {
        const char *name;
        QJsonObject payload;
        const char *kind;
    } cases[] = {
        {"crash", {{"crashDiagnostics", one}}, "crash"},
        {"hang", {{"hangDiagnostics", one}}, "hang"},
        {"both", {{"crashDiagnostics", one}, {"hangDiagnostics", one}}, "crash"},
        {"empty lists", {{"crashDiagnostics", QJsonArray()}, {"hangDiagnostics", QJsonArray()}}, "diagnostic"},
        {"empty crash list, a hang", {{"crashDiagnostics", QJsonArray()}, {"hangDiagnostics", one}}, "hang"},
        {"no lists", {{"cpuExceptionDiagnostics", one}}, "diagnostic"},
        {"not a list", {{"crashDiagnostics", QJsonObject{{"x", 1}}}}, "diagnostic"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CrashReporter::kind(c.payload), QString::fromUtf8(c.kind)) << c.name;
}

using CrashReporterUpload = DiagnosticsFixture;

TEST_F(CrashReporterUpload, ThreePayloadsGiveThreeUploadsInOrder)
{
    const auto reporter = makeReporter();
    const QList<QJsonObject> payloads = {payloadWith("crashDiagnostics"), payloadWith("hangDiagnostics"),
                                         QJsonObject{{"timeStampBegin", "2026-01-01"}}};
    // Three payloads delivered in one call must give three uploads in the same order.
    reporter->didReceiveDiagnosticPayloads({json(payloads[0]), json(payloads[1]), json(payloads[2])});

    ASSERT_TRUE(waitForUploads(3));
    EXPECT_EQ(kinds(), (QStringList{"crash", "hang", "diagnostic"}));
    for (qsizetype i = 0; i < 3; ++i) {
        const QJsonObject &upload = uploads()[i];
        // QJsonObject keeps keys sorted, so this checks that exactly these four members are sent
        // and nothing else.
        EXPECT_EQ(upload.keys(), (QStringList{"app_version", "kind", "os_version", "payload"}));
        EXPECT_EQ(upload.value("payload").toObject(), payloads[i]) << "embedded unchanged";
        EXPECT_EQ(upload.value("app_version").toString(), QuorvelAPI::appVersion());
        EXPECT_EQ(upload.value("os_version").toString(), QSysInfo::prettyProductName());
    }
}

// Unlike app API calls, a diagnostics upload is a JSON POST with neither an Authorization nor an
// X-Quorvel-Version header.
TEST_F(CrashReporterUpload, CarriesNeitherTokenNorVersionHeader)
{
    const auto reporter = makeReporter();
    reporter->upload(QStringLiteral("crash"), payloadWith("crashDiagnostics"));
    ASSERT_TRUE(waitForUploads(1));

    const QList<devserver::HttpRequest> sent = server.requestsTo(diagnosticsPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
    EXPECT_FALSE(sent[0].hasHeader("X-Quorvel-Version"));
}

TEST_F(CrashReporterUpload, SkipsWhatIsNotAJsonObject)
{
    const auto reporter = makeReporter();
    // An empty batch sends nothing. In the second batch, invalid JSON, an array, an empty string
    // and a JSON string are skipped, and only the object is uploaded. drainEvents lets any stray
    // upload arrive before the count is checked.
    reporter->didReceiveDiagnosticPayloads({});
    reporter->didReceiveDiagnosticPayloads(
        {"not json", "[1, 2]", "", "\"text\"", json(payloadWith("hangDiagnostics"))});
    ASSERT_TRUE(waitForUploads(1));
    drainEvents();
    EXPECT_EQ(server.requestsTo(diagnosticsPath).size(), 1);
    EXPECT_EQ(kinds(), QStringList{"hang"});
}

using SpoolDelivery = DiagnosticsFixture;

TEST_F(SpoolDelivery, RecordsOfEndedSessionsAreUploadedOnceAndRemoved)
{
    // Records of the session "100-2000" are valid and must be uploaded: hang .1 before hang .2,
    // then its crash. The records of sessions 7, 8 and 9 (truncated, oversized and empty) must
    // produce no upload.
    writeRecord("100-2000.crash", json(payloadWith("crashDiagnostics")));
    writeRecord("100-2000.2.hang", json(payloadWith("hangDiagnostics")));
    writeRecord("100-2000.1.hang", json(QJsonObject{{"hangDiagnostics", QJsonArray{QJsonObject{{"first", true}}}}}));
    writeRecord("7-1000.crash", "{\"crashDiagnostics\": [{\"signal\""); // cut off in the middle
    writeRecord("8-1500.crash", QByteArray(300 * 1024, ' ') + "{}");    // far too large to be ours
    writeRecord("9-1700.crash", QByteArray());                          // a run that ended normally

    const auto reporter = makeReporter();
    reporter->start();
    ASSERT_TRUE(waitForUploads(3));
    // The .1.hang record is uploaded first even though it was written last, as the "first" flag
    // checked next confirms.
    EXPECT_EQ(kinds(), (QStringList{"hang", "hang", "crash"}));
    EXPECT_TRUE(uploads()[0]
                    .value("payload")
                    .toObject()
                    .value("hangDiagnostics")
                    .toArray()[0]
                    .toObject()
                    .value("first")
                    .toBool());
    EXPECT_EQ(spoolFiles().size(), 1) << spoolFiles().join(u' ').toStdString(); // this run's own crash file

    // Nothing is kept for another try: a second launch finds nothing.
    const auto next = makeReporter();
    next->start();
    // After the second start, the only new upload is of kind diagnostic; no record from the first
    // run is sent again.
    ASSERT_TRUE(uploadMarker(*next));
    EXPECT_EQ(kinds(), (QStringList{"hang", "hang", "crash", "diagnostic"}));
}

TEST_F(SpoolDelivery, RecordsOfALiveSessionAreLeftToIt)
{
    // A second spool opened on the same folder stands for a live session. Its hang record must be
    // neither uploaded nor removed.
    FileDiagnosticsSpool other(folder.path());
    ASSERT_TRUE(other.open());
    writeRecord(other.session() + ".1.hang", json(payloadWith("hangDiagnostics")));

    const auto reporter = makeReporter();
    reporter->start();
    ASSERT_TRUE(uploadMarker(*reporter));
    EXPECT_EQ(kinds(), QStringList{"diagnostic"});
    EXPECT_TRUE(QFile::exists(folder.file(other.session() + ".1.hang")));
}

TEST_F(SpoolDelivery, ARecordWhoseUploadFailedIsNotTriedAgain)
{
    writeRecord("100-2000.crash", json(payloadWith("crashDiagnostics")));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // A port that was just freed gives a server address where every upload fails.
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    {
        CrashReporter offline(std::make_unique<FileDiagnosticsSpool>(folder.path()), QuorvelAPI(&network, {nowhere}),
                              quiet());
        offline.start();
        // The offline reporter removes the record even though its upload failed. The block then
        // destroys that reporter before the next one starts.
        ASSERT_TRUE(runUntil([&] { return !QFile::exists(folder.file("100-2000.crash")); }));
    }

    const auto reporter = makeReporter();
    reporter->start();
    ASSERT_TRUE(uploadMarker(*reporter));
    EXPECT_EQ(kinds(), QStringList{"diagnostic"});
}

TEST_F(SpoolDelivery, AHangIsUploadedAsSoonAsTheMainThreadIsBack)
{
    // Shortened timings: a 100 ms threshold with 10 ms beats, so the 300 ms sleep below counts as
    // a hang. Both the watched spool and Unwatched must yield an ended hang lasting at least 0.1
    // s.
    DiagnosticsConstants constants;
    constants.hangThreshold = std::chrono::milliseconds(100);
    constants.heartbeatInterval = std::chrono::milliseconds(10);
    constants.hangRecordUpdateInterval = std::chrono::milliseconds(20);
    const struct {
        const char *name;
        bool watchesWaits;
    } cases[] = {
        {"the loop's waits watched", true},
        {"a loop that cannot be watched beats", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = uploads().size();
        TemporaryFolder spool;
        auto files = std::make_unique<FileDiagnosticsSpool>(spool.path());
        std::unique_ptr<DiagnosticsSpool> chosen = c.watchesWaits ? std::unique_ptr<DiagnosticsSpool>(std::move(files))
                                                                  : std::make_unique<Unwatched>(std::move(files));
        CrashReporter reporter(std::move(chosen), QuorvelAPI(&network, {server.baseURL()}), constants);
        reporter.start();
        // drainEvents lets the reporter finish starting before the main thread is blocked.
        drainEvents();

        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the main thread hangs
        ASSERT_TRUE(waitForUploads(before + 1));
        EXPECT_EQ(kinds()[before], QStringLiteral("hang"));
        const QJsonObject hang =
            uploads()[before].value("payload").toObject().value("hangDiagnostics").toArray()[0].toObject();
        EXPECT_TRUE(hang.value("ended").toBool());
        EXPECT_GE(hang.value("durationSeconds").toDouble(), 0.1);
        // The .1.hang record must be removed once its upload has started.
        EXPECT_TRUE(QDir(spool.path()).entryList({"*.1.hang"}).isEmpty()) << "gone once its upload started";
    }
}

TEST_F(SpoolDelivery, AMainThreadAsleepInItsLoopIsIdleNotHung)
{
    DiagnosticsConstants constants;
    // Long enough that a loaded machine never keeps an awake main thread off the processor that long.
    constants.hangThreshold = std::chrono::milliseconds(200);
    constants.hangRecordUpdateInterval = std::chrono::milliseconds(10);
    FileDiagnosticsSpool spool(folder.path());
    ASSERT_TRUE(spool.open());
    // The watchdog is used directly here, without a reporter, so only its hang records are
    // checked.
    HangWatchdog watchdog(spool, "1.0", constants);
    watchdog.start();
    // The idle check below relies on the watchdog seeing waits in the loop, so the test stops here
    // if it cannot.
    ASSERT_TRUE(watchdog.watchesWaits()) << "Qt runs its loop on GLib here; nothing beats";

    // No timer beats: the loop sleeps in one wait three times as long as the threshold.
    QEventLoop loop;
    // The single wait lasts 3 × 200 = 600 ms with no timer firing in between, and it must leave no
    // hang record.
    QTimer::singleShot(3 * constants.hangThreshold, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.hang"}).isEmpty());

    // The same watchdog still sees the main thread stop right after it woke.
    QTimer::singleShot(0, [&] { std::this_thread::sleep_for(2 * constants.hangThreshold); });
    // The callback blocks the main thread for 2 × 200 = 400 ms, which must produce a .1.hang
    // record.
    ASSERT_TRUE(runUntil([&] { return !QDir(folder.path()).entryList({"*.1.hang"}).isEmpty(); }));
}
