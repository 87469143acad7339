/*
 * Maps server error codes to the one action an error message may offer, and gives each action its
 * localized button title.
 */
#include "core/api/Remedy.h"

#include "base/Localization.h"

namespace quorvel {

QString Remedy::title() const
{
    switch (m_value) {
    case update:
        return localized(u"Обновить");
    case openAccount:
        // openAccount leaves the switch and takes the title returned after it.
        break;
    }
    return localized(u"Открыть личный кабинет");
}

std::optional<Remedy> Remedy::forCode(QStringView serverCode)
{
    if (serverCode == u"update_required")
        return Remedy(update);
    if (serverCode == u"email_not_verified")
        return Remedy(openAccount);
    return std::nullopt;
}

} // namespace quorvel
