/*
 * Builds a history problem's user-facing text by choosing one localized template for its kind and
 * putting the detail in for the template's placeholder.
 */
#include "core/history/HistoryProblem.h"

#include "base/Localization.h"

namespace quorvel {

QString HistoryProblem::message() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return localized(u"Не удалось прочитать историю: %@", m_detail);
    case Kind::partlyRead:
        return localized(u"Часть истории не прочиталась — исходный файл сохранён в %@.", m_detail);
    case Kind::backupFailed:
        return localized(u"Часть истории не прочиталась, и резервную копию сделать не удалось: %@", m_detail);
    case Kind::saveFailed:
        return localized(u"Не удалось сохранить историю: %@", m_detail);
    }
    // Reached only when the kind holds a value outside the four listed, and the message is then
    // empty.
    return {};
}

} // namespace quorvel
