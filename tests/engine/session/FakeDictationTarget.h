#pragma once

#include "engine/session/TriggerTarget.h"

#include <QString>
#include <QStringList>

namespace quorvel::test {

// A dictation that only records what it is asked and is as busy as the test says. A start makes it
// busy with the given kind; a stop ends it at once.
class FakeDictationTarget : public TriggerTarget {
public:
    bool isBusy() const override { return busy; }
    DictationKind kind() const override { return currentKind; }
    void start(DictationKind k) override
    {
        calls << QStringLiteral("start %1").arg(name(k));
        if (busy)
            return;
        busy = true;
        currentKind = k;
    }
    void resolveKind(DictationKind k) override
    {
        calls << QStringLiteral("resolve %1").arg(name(k));
        if (currentKind == DictationKind::pending && k != DictationKind::pending)
            currentKind = k;
    }
    void toggle() override { calls << QStringLiteral("toggle"); }
    void stopSession() override
    {
        calls << QStringLiteral("stop");
        busy = false;
    }

    static QString name(DictationKind k)
    {
        switch (k) {
        case DictationKind::pending:
            return QStringLiteral("pending");
        case DictationKind::panel:
            return QStringLiteral("panel");
        case DictationKind::quick:
            return QStringLiteral("quick");
        }
        return {};
    }

    QStringList calls;
    bool busy = false;
    DictationKind currentKind = DictationKind::panel;
};

} // namespace quorvel::test
