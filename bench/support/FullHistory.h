#pragma once

#include "core/history/HistoryCodec.h"
#include "core/history/HistoryStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A history as full as the program keeps it: every record 500 characters of Russian prose with three
// versions, as the program reads it at start.
namespace quorvel::bench {

// 500 characters of prose, starting at sentence `seed`.
inline QString prose(int seed)
{
    static const QString sentences[] = {
        QStringLiteral("Договорились встретиться в четверг в половине третьего, чтобы обсудить план на квартал. "),
        QStringLiteral("Нужно ещё раз проверить расчёты, потому что цифры в отчёте не сходятся с таблицей. "),
        QStringLiteral("Напомни, пожалуйста, Марии про счёт за октябрь — он до сих пор не оплачен.\n"),
    };
    QString text;
    for (int i = seed; text.size() < 500; ++i)
        text += sentences[i % 3];
    text.truncate(500);
    return text;
}

// The history file's bytes.
inline QByteArray fullHistory()
{
    QList<Transcript> items;
    for (int r = 0; r < HistoryStore::maximumCount; ++r) {
        Transcript transcript{QUuid::createUuid(), Timestamp{789000000.0 + r * 37.0}, prose(r), 12.5, {}, {}, false};
        for (int v = 0; v < 3; ++v)
            transcript.versions.append(Version{QUuid::createUuid(), Timestamp{789000100.0 + r * 37.0 + v},
                                               QStringLiteral("cleanup"), std::nullopt, prose(r + v + 1)});
        items.append(transcript);
    }
    return *encodeHistory(items);
}

} // namespace quorvel::bench
