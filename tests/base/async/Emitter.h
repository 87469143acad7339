#pragma once

#include <QObject>
#include <QString>

namespace quorvel::test {

// Signals of every arity for the signal-wait tests.
class Emitter : public QObject {
    Q_OBJECT
signals:
    void nothing();
    void one(const QString &text);
    void two(int number, const QString &text);
};

} // namespace quorvel::test
