#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The entry the paste target's "copy" puts on the clipboard, format by format: text, rich text and
// bytes no text encoding would keep.
inline QList<std::pair<QString, QByteArray>> sampleClipboard()
{
    return {{QStringLiteral("text/plain"), QStringLiteral("Прежний текст").toUtf8()},
            {QStringLiteral("text/html"), QStringLiteral("<i>Прежний</i> текст").toUtf8()},
            {QStringLiteral("application/x-paste-target"), QByteArray("\x00\x01\x02\xff", 4)}};
}

// Bytes that change all along, so a piece lost or repeated in a transfer shows.
inline QByteArray largeData(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xff);
    return data;
}
