/*
 * Builds, names and serializes global shortcuts held as a virtual key code plus a Carbon modifier
 * mask. A key event arrives as a native scan code and Qt flags. The installed keyboard layout
 * turns the scan code into a key code, and the flags are folded into the mask. A key's name comes
 * from the fixed table, then from the layout's unmodified text, then from a "#" fallback. The JSON
 * form goes through json::ObjectReader, which bounds both members to the quint32 range before they
 * are narrowed.
 */
#include "core/hotkeys/HotKey.h"

#include "BuildConfig.h"
#include "base/JsonFormat.h"
#include "base/Localization.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

const QString keyCodeKey = QStringLiteral("keyCode");
const QString modifiersKey = QStringLiteral("modifiers");

struct FixedName {
    quint32 keyCode;
    const char16_t *name;
};

// Keys whose name does not depend on the layout. F13 to F20 are left to the layout on purpose.
constexpr FixedName fixedNames[] = {
    {36, u"Enter"},  {48, u"Tab"},  {53, u"Esc"}, {122, u"F1"}, {120, u"F2"},  {99, u"F3"},   {118, u"F4"},  {96, u"F5"},
    {97, u"F6"}, {98, u"F7"}, {100, u"F8"}, {101, u"F9"}, {109, u"F10"}, {103, u"F11"}, {111, u"F12"},
};

} // namespace

HotKey HotKey::defaultDictation(bool developmentBuild)
{
    // A development build adds Control, so its key differs from the one a regular build registers.
    return {keyCodeR, developmentBuild ? controlMask | optionMask : optionMask};
}

HotKey HotKey::defaultPanel(bool developmentBuild)
{
    // The parentheses matter because ?: binds looser than |. Without them a development build
    // would get controlMask alone and drop Option and Shift.
    return {keyCodeR, (developmentBuild ? controlMask : 0u) | optionMask | shiftMask};
}

HotKey HotKey::defaultDictation()
{
    // Computed once on first call from the build flag. The overload taking a bool lets callers
    // pick either set explicitly.
    static const HotKey key = defaultDictation(build::isDevelopmentBuild);
    return key;
}

HotKey HotKey::defaultPanel()
{
    static const HotKey key = defaultPanel(build::isDevelopmentBuild);
    return key;
}

bool HotKey::isFunctionKey(quint32 keyCode)
{
    // Linear search over the twenty codes for F1 to F20.
    return std::find(functionKeyCodes.begin(), functionKeyCodes.end(), keyCode) != functionKeyCodes.end();
}

quint32 HotKey::modifiersFromFlags(Qt::KeyboardModifiers flags)
{
    // Meta maps to Command and Alt to Option. Any other Qt flag, such as the keypad flag, sets no
    // bit.
    quint32 mask = 0;
    if (flags.testFlag(Qt::MetaModifier))
        mask |= commandMask;
    if (flags.testFlag(Qt::AltModifier))
        mask |= optionMask;
    if (flags.testFlag(Qt::ControlModifier))
        mask |= controlMask;
    if (flags.testFlag(Qt::ShiftModifier))
        mask |= shiftMask;
    return mask;
}

std::optional<HotKey> HotKey::fromKeyEvent(quint32 nativeScanCode, Qt::KeyboardModifiers flags)
{
    const auto layout = installedKeyboardLayout();
    // With no installed layout, no scan code can be translated, so every event gives none.
    if (!layout)
        return std::nullopt;
    const std::optional<quint32> keyCode = layout->keyCodeForNativeScanCode(nativeScanCode);
    if (!keyCode)
        return std::nullopt;
    return HotKey{*keyCode, modifiersFromFlags(flags)};
}

QStringList HotKey::modifierNames(quint32 modifiers)
{
    // The names on a Linux keyboard, in the order desktops write them: Control, Alt (Option), Shift,
    // Super (Command).
    QStringList names;
    if (modifiers & controlMask)
        names << QStringLiteral("Ctrl");
    if (modifiers & optionMask)
        names << QStringLiteral("Alt");
    if (modifiers & shiftMask)
        names << QStringLiteral("Shift");
    if (modifiers & commandMask)
        names << QStringLiteral("Super");
    return names;
}

QString HotKey::displayString() const
{
    // For example, the Option and Shift masks with keyCodeReturn give "Alt+Shift+Enter".
    QStringList parts = modifierNames(modifiers);
    parts << keyName(keyCode);
    return parts.join(u'+');
}

QString HotKey::keyName(quint32 keyCode)
{
    // Space is checked before the table because its name is localized, and the table has no entry
    // for it.
    if (keyCode == keyCodeSpace)
        return localized(u"Пробел");
    for (const FixedName &fixed : fixedNames) {
        if (fixed.keyCode == keyCode)
            return QString::fromUtf16(fixed.name);
    }
    // Modifiers 0 asks for the unmodified text. It is upper-cased so a letter key shows as a
    // capital. An empty or missing text falls through to the numeric form.
    const std::optional<QString> text = layoutText(keyCode, 0);
    if (text && !text->isEmpty())
        return text->toUpper();
    // For example, a code with no table entry and no layout text, such as 200, gives "#200".
    return QStringLiteral("#") + QString::number(keyCode);
}

QJsonObject HotKey::toJson() const
{
    // Both fields are widened to qint64 so the full unsigned 32-bit range fits in a JSON integer.
    return QJsonObject{{keyCodeKey, qint64(keyCode)}, {modifiersKey, qint64(modifiers)}};
}

QByteArray HotKey::toJsonData() const
{
    return json::compact(toJson());
}

std::optional<HotKey> HotKey::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    // Both members are bounded to the quint32 range, so the narrowing casts below cannot truncate.
    // A negative or larger value fails the read.
    constexpr qint64 largest = std::numeric_limits<quint32>::max();
    const qint64 keyCode = reader.requiredInteger(keyCodeKey, 0, largest);
    const qint64 modifiers = reader.requiredInteger(modifiersKey, 0, largest);
    // One missing or out-of-range member rejects the whole key rather than leaving a partial
    // default.
    if (!reader.ok())
        return std::nullopt;
    return HotKey{quint32(keyCode), quint32(modifiers)};
}

std::optional<HotKey> HotKey::fromJsonData(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Both a parse error and a top level that is not an object, such as an array, give none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace quorvel
