#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

namespace quorvel {

// Writes compact JSON whose object keys stay in the order they are written, which QJsonObject (always
// sorted) cannot do. Numbers are written in their shortest form that reads back to the same double, so
// a value that is read and written again keeps every byte.
class OrderedJsonWriter {
public:
    void beginArray();
    void endArray();
    void beginObject();
    void endObject();

    // Inside an object, every value is preceded by its key.
    void key(QStringView name);
    void string(QStringView text);
    // Only finite numbers have a JSON form; the caller decides what a non-finite one means.
    void number(double value);
    void boolean(bool value);

    QByteArray take() { return std::move(m_out); }
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }

private:
    void separate();
    void appendEscaped(const QByteArray &utf8);

    QByteArray m_out;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

} // namespace quorvel
