/*
 * Maps X dead-accent keysyms to the spacing accent characters shown for them in a shortcut, by a
 * linear search of a fixed table.
 */
#include "platform/x11/X11DeadKeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace quorvel::x11 {

namespace {

// One table row: the dead keysym and the single UTF-16 character shown for it.
struct DeadKey {
    quint32 keysym;
    char16_t character;
};

// The spacing form of each accent; accents that have none keep the "#" name.
constexpr DeadKey deadKeys[] = {
    {XKB_KEY_dead_grave, u'`'},         {XKB_KEY_dead_acute, u'´'},
    {XKB_KEY_dead_circumflex, u'^'},    {XKB_KEY_dead_tilde, u'~'},
    {XKB_KEY_dead_macron, u'¯'},        {XKB_KEY_dead_breve, u'˘'},
    {XKB_KEY_dead_abovedot, u'˙'},      {XKB_KEY_dead_diaeresis, u'¨'},
    {XKB_KEY_dead_abovering, u'˚'},     {XKB_KEY_dead_doubleacute, u'˝'},
    {XKB_KEY_dead_caron, u'ˇ'},         {XKB_KEY_dead_cedilla, u'¸'},
    {XKB_KEY_dead_ogonek, u'˛'},        {XKB_KEY_dead_iota, u'ͺ'},
    {XKB_KEY_dead_voiced_sound, u'゛'}, {XKB_KEY_dead_semivoiced_sound, u'゜'},
    {XKB_KEY_dead_abovecomma, u'᾿'},    {XKB_KEY_dead_abovereversedcomma, u'῾'},
    {XKB_KEY_dead_belowring, u'˳'},     {XKB_KEY_dead_belowmacron, u'ˍ'},
    {XKB_KEY_dead_belowtilde, u'˷'},    {XKB_KEY_dead_currency, u'¤'},
};

} // namespace

// A linear scan over the 22 rows: XKB_KEY_dead_circumflex gives "^", and a keysym not in the table
// gives nothing.
std::optional<QString> deadKeyText(quint32 keysym)
{
    for (const DeadKey &dead : deadKeys) {
        if (dead.keysym == keysym)
            return QString(QChar(dead.character));
    }
    return std::nullopt;
}

} // namespace quorvel::x11
