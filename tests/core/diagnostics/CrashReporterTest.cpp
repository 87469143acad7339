#include "DiagnosticsFixture.h"

#include <QSysInfo>
#include <QTcpServer>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString diagnosticsPath = QStringLiteral("api/v1/diagnostics");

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
    reporter->didReceiveDiagnosticPayloads({json(payloads[0]), json(payloads[1]), json(payloads[2])});

    ASSERT_TRUE(waitForUploads(3));
    EXPECT_EQ(kinds(), (QStringList{"crash", "hang", "diagnostic"}));
    for (qsizetype i = 0; i < 3; ++i) {
        const QJsonObject &upload = uploads()[i];
        EXPECT_EQ(upload.keys(), (QStringList{"app_version", "kind", "os_version", "payload"}));
        EXPECT_EQ(upload.value("payload").toObject(), payloads[i]) << "embedded unchanged";
        EXPECT_EQ(upload.value("app_version").toString(), QuorvelAPI::appVersion());
        EXPECT_EQ(upload.value("os_version").toString(), QSysInfo::prettyProductName());
    }
}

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
    writeRecord("100-2000.crash", json(payloadWith("crashDiagnostics")));
    writeRecord("100-2000.2.hang", json(payloadWith("hangDiagnostics")));
    writeRecord("100-2000.1.hang", json(QJsonObject{{"hangDiagnostics", QJsonArray{QJsonObject{{"first", true}}}}}));
    writeRecord("7-1000.crash", "{\"crashDiagnostics\": [{\"signal\""); // cut off in the middle
    writeRecord("8-1500.crash", QByteArray(300 * 1024, ' ') + "{}");    // far too large to be ours
    writeRecord("9-1700.crash", QByteArray());                          // a run that ended normally

    const auto reporter = makeReporter();
    reporter->start();
    ASSERT_TRUE(waitForUploads(3));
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
    ASSERT_TRUE(uploadMarker(*next));
    EXPECT_EQ(kinds(), (QStringList{"hang", "hang", "crash", "diagnostic"}));
}

TEST_F(SpoolDelivery, RecordsOfALiveSessionAreLeftToIt)
{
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
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    {
        CrashReporter offline(std::make_unique<FileDiagnosticsSpool>(folder.path()), QuorvelAPI(&network, {nowhere}),
                              quiet());
        offline.start();
        ASSERT_TRUE(runUntil([&] { return !QFile::exists(folder.file("100-2000.crash")); }));
    }

    const auto reporter = makeReporter();
    reporter->start();
    ASSERT_TRUE(uploadMarker(*reporter));
    EXPECT_EQ(kinds(), QStringList{"diagnostic"});
}

TEST_F(SpoolDelivery, AHangIsUploadedAsSoonAsTheMainThreadIsBack)
{
    DiagnosticsConstants constants;
    constants.hangThreshold = std::chrono::milliseconds(100);
    constants.heartbeatInterval = std::chrono::milliseconds(10);
    constants.watchdogInterval = std::chrono::milliseconds(10);
    const auto reporter = makeReporter(constants);
    reporter->start();
    drainEvents();

    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the main thread hangs
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_EQ(kinds().first(), QStringLiteral("hang"));
    const QJsonObject hang = uploads()[0].value("payload").toObject().value("hangDiagnostics").toArray()[0].toObject();
    EXPECT_TRUE(hang.value("ended").toBool());
    EXPECT_GE(hang.value("durationSeconds").toDouble(), 0.1);
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.1.hang"}).isEmpty()) << "gone once its upload started";
}
