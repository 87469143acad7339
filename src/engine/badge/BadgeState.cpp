/*
 * Holds the badge's kind, label and appearance counter; the setters emit only on a real change,
 * while countAppearance always bumps and emits.
 */
#include "engine/badge/BadgeState.h"

namespace quorvel {

BadgeState::BadgeState(QObject *parent) : QObject(parent) {}

void BadgeState::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void BadgeState::setLabel(const std::optional<QString> &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void BadgeState::countAppearance()
{
    ++m_appearance;
    emit appearanceChanged();
}

bool BadgeState::showsPill() const
{
    return m_label.has_value() && (m_kind == Kind::recording || m_kind == Kind::processing);
}

} // namespace quorvel
