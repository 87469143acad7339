/*
 * Checks a proposed shortcut for each of the three shortcut fields against the stored ones,
 * returning a localized refusal text or nothing. The record and panel rules share isModeDigitKey,
 * which reads the quick key's current modifiers, so changing those modifiers changes which
 * combinations the two rules refuse.
 */
#include "ui/settings/HotKeyRules.h"

#include "base/Localization.h"
#include "core/settings/AppSettings.h"

#include <algorithm>

namespace quorvel::ui {

namespace {

bool isDigitKeyCode(quint32 keyCode)
{
    return std::find(modeDigitKeyCodes.begin(), modeDigitKeyCodes.end(), keyCode) != modeDigitKeyCodes.end();
}

} // namespace

bool isModeDigitKey(const HotKey &candidate, const AppSettings &settings)
{
    // Example: with a quick key on Ctrl+Alt, Ctrl+Alt+3 is a mode key but Ctrl+3 is not.
    return isDigitKeyCode(candidate.keyCode) && candidate.modifiers == settings.quickHotKey().modifiers;
}

std::optional<QString> recordKeyRejection(const HotKey &candidate, const AppSettings &settings)
{
    if (candidate == settings.panelHotKey())
        return localized(u"Уже показывает окошко");
    if (isModeDigitKey(candidate, settings))
        return localized(u"Занято цифрами режимов");
    return std::nullopt;
}

std::optional<QString> quickKeyRejection(const HotKey &candidate, const AppSettings &settings)
{
    if (candidate == settings.panelHotKey())
        return localized(u"Уже показывает окошко");
    // Unlike the other rules, this refuses any digit key whatever its modifiers.
    if (isDigitKeyCode(candidate.keyCode))
        return localized(u"Цифры 1–9 — для режимов");
    return std::nullopt;
}

std::optional<QString> panelKeyRejection(const HotKey &candidate, const AppSettings &settings)
{
    if (candidate == settings.recordHotKey() || candidate == settings.quickHotKey())
        return localized(u"Уже запускает диктовку");
    if (isModeDigitKey(candidate, settings))
        return localized(u"Занято цифрами режимов");
    return std::nullopt;
}

QString mouseButtonShortTitle(std::optional<int> button)
{
    // With no button, value_or(0) falls through to the default title, as do 0, 1 and any number
    // above 4.
    switch (button.value_or(0)) {
    case 2:
        return localized(u"Колесо");
    case 3:
        return localized(u"«Назад»");
    case 4:
        return localized(u"«Вперёд»");
    default:
        return localized(u"Выключено");
    }
}

} // namespace quorvel::ui
