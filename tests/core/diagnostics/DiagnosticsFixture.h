#pragma once

#include "DevServer.h"
#include "core/api/QuorvelAPI.h"
#include "core/diagnostics/CrashReporter.h"
#include "platform/linux/FileDiagnosticsSpool.h"
#include "support/EventLoop.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// A reporter over a spool folder of its own that uploads to the development backend (port 0).
class DiagnosticsFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // No hang is ever seen unless a test asks for one.
    static DiagnosticsConstants quiet()
    {
        DiagnosticsConstants constants;
        constants.hangThreshold = std::chrono::hours(1);
        return constants;
    }

    std::unique_ptr<CrashReporter> makeReporter(DiagnosticsConstants constants = quiet())
    {
        return std::make_unique<CrashReporter>(std::make_unique<FileDiagnosticsSpool>(folder.path()),
                                               QuorvelAPI(&network, {server.baseURL()}), constants);
    }

    const QList<QJsonObject> &uploads() const { return server.diagnostics(); }
    bool waitForUploads(qsizetype count) const
    {
        return runUntil([&] { return server.diagnostics().size() >= count; });
    }
    QStringList kinds() const
    {
        QStringList result;
        for (const QJsonObject &upload : server.diagnostics())
            result.append(upload.value(QStringLiteral("kind")).toString());
        return result;
    }
    // Uploads a marker and waits for it. Uploads go out in order, so whatever the reporter had to send
    // before has arrived by then.
    bool uploadMarker(CrashReporter &reporter) const
    {
        reporter.upload(QStringLiteral("diagnostic"), QJsonObject{{QStringLiteral("marker"), true}});
        return runUntil([&] {
            return !uploads().isEmpty() && uploads().last().value("payload").toObject().value("marker").toBool();
        });
    }
    QStringList spoolFiles() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    static QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
    static QJsonObject payloadWith(const QString &list)
    {
        return QJsonObject{{list, QJsonArray{QJsonObject{{QStringLiteral("marker"), list}}}}};
    }
    // A record as an ended session leaves it.
    void writeRecord(const QString &name, const QByteArray &contents) const
    {
        ASSERT_TRUE(FileDiagnosticsSpool::writeRecord(folder.file(name), contents));
    }

    devserver::DevServer server;
    QNetworkAccessManager network;
    TemporaryFolder folder;
};

} // namespace quorvel::test
