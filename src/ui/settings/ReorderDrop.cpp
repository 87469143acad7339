/*
 * Moves a custom mode while a row is dragged over another. Each row's ReorderDrop keeps that row's
 * mode id and reaches the page's dragged-mode state only through the two callbacks. The order is
 * written to the settings on entry, and the drop only ends the drag.
 */
#include "ui/settings/ReorderDrop.h"

#include "core/settings/AppSettings.h"

namespace quorvel::ui {

namespace {

std::optional<qsizetype> indexOf(const QList<CustomMode> &modes, const QUuid &id)
{
    // Linear search by id; nullopt when the id is absent.
    for (qsizetype i = 0; i < modes.size(); ++i)
        if (modes[i].id == id)
            return i;
    return std::nullopt;
}

} // namespace

ReorderDrop::ReorderDrop(QUuid target, AppSettings &settings, std::function<std::optional<QUuid>()> dragging,
                         std::function<void(std::optional<QUuid>)> setDragging)
    : m_target(target), m_settings(settings), m_dragging(std::move(dragging)), m_setDragging(std::move(setDragging))
{
}

void ReorderDrop::dropEntered()
{
    const std::optional<QUuid> dragged = m_dragging();
    if (!dragged || *dragged == m_target)
        return;
    // Read afresh on each entry, since an earlier entry during the same drag may already have
    // reordered the list.
    const QList<CustomMode> modes = m_settings.customModes();
    const std::optional<qsizetype> from = indexOf(modes, *dragged);
    const std::optional<qsizetype> to = indexOf(modes, m_target);
    if (!from || !to)
        return;
    // A list move inserts before the destination, so moving down names the slot after the target.
    m_settings.moveCustomModes({*from}, *from < *to ? *to + 1 : *to);
}

bool ReorderDrop::performDrop()
{
    // The order was stored on entry, so the drop only clears the dragged mode.
    m_setDragging(std::nullopt);
    return true;
}

} // namespace quorvel::ui
