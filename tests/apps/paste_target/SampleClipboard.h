#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The entry the paste target's "copy" puts on the clipboard, format by format, five as a browser or an
// office program offers: text, rich text, a file list, an image's bytes (every byte value) and bytes
// no text encoding would keep.
inline QList<std::pair<QString, QByteArray>> sampleClipboard()
{
    QByteArray image(2048, Qt::Uninitialized);
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char((i * 37 + i / 256) & 0xff);
    return {{QStringLiteral("text/plain"), QStringLiteral("Прежний текст").toUtf8()},
            {QStringLiteral("text/html"), QStringLiteral("<i>Прежний</i> текст").toUtf8()},
            {QStringLiteral("text/uri-list"), QByteArray("file:///home/user/%D0%BE%D1%82%D1%87%D1%91%D1%82.odt\r\n")},
            {QStringLiteral("image/png"), image},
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
