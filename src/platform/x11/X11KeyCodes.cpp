#include "platform/x11/X11KeyCodes.h"

#include <array>

namespace quorvel::x11 {

namespace {

struct KeyPosition {
    quint8 keyCode;    // the application's virtual key code
    quint16 linuxCode; // the Linux input code of the key at the same position
};

// Positions of the ANSI layout, the keypad, the navigation block and the function keys. Keys without
// a counterpart on the other side are left out and so cannot be used as hot keys.
constexpr KeyPosition positions[] = {
    // letters
    {0, 30},
    {1, 31},
    {2, 32},
    {3, 33},
    {4, 35},
    {5, 34},
    {6, 44},
    {7, 45},
    {8, 46},
    {9, 47},
    {11, 48},
    {12, 16},
    {13, 17},
    {14, 18},
    {15, 19},
    {16, 21},
    {17, 20},
    {31, 24},
    {32, 22},
    {34, 23},
    {35, 25},
    {37, 38},
    {38, 36},
    {40, 37},
    {45, 49},
    {46, 50},
    // digits 1 to 0
    {18, 2},
    {19, 3},
    {20, 4},
    {21, 5},
    {23, 6},
    {22, 7},
    {26, 8},
    {28, 9},
    {25, 10},
    {29, 11},
    // punctuation: - = ] [ ' ; \ , / . ` and the extra ISO key next to left Shift
    {27, 12},
    {24, 13},
    {30, 27},
    {33, 26},
    {39, 40},
    {41, 39},
    {42, 43},
    {43, 51},
    {44, 53},
    {47, 52},
    {50, 41},
    {10, 86},
    // Return, Tab, Space, Backspace, Escape
    {36, 28},
    {48, 15},
    {49, 57},
    {51, 14},
    {53, 1},
    // modifiers: right Command, Command, Shift, Caps Lock, Option, Control, right Shift, right
    // Option, right Control
    {54, 126},
    {55, 125},
    {56, 42},
    {57, 58},
    {58, 56},
    {59, 29},
    {60, 54},
    {61, 100},
    {62, 97},
    // keypad: . * + Clear(Num Lock) / Enter - = 0-9
    {65, 83},
    {67, 55},
    {69, 78},
    {71, 69},
    {75, 98},
    {76, 96},
    {78, 74},
    {81, 117},
    {82, 82},
    {83, 79},
    {84, 80},
    {85, 81},
    {86, 75},
    {87, 76},
    {88, 77},
    {89, 71},
    {91, 72},
    {92, 73},
    // volume up, volume down, mute
    {72, 115},
    {73, 114},
    {74, 113},
    // F1 to F20
    {122, 59},
    {120, 60},
    {99, 61},
    {118, 62},
    {96, 63},
    {97, 64},
    {98, 65},
    {100, 66},
    {101, 67},
    {109, 68},
    {103, 87},
    {111, 88},
    {105, 183},
    {107, 184},
    {113, 185},
    {106, 186},
    {64, 187},
    {79, 188},
    {80, 189},
    {90, 190},
    // Japanese keys: Yen, underscore (Ro), keypad comma, Eisu, Kana
    {93, 124},
    {94, 89},
    {95, 95},
    {102, 123},
    {104, 122},
    // Help (Insert), Home, Page Up, Forward Delete, End, Page Down, arrows, context menu
    {114, 110},
    {115, 102},
    {116, 104},
    {117, 111},
    {119, 107},
    {121, 109},
    {123, 105},
    {124, 106},
    {125, 108},
    {126, 103},
    {110, 127},
};

constexpr quint16 xKeyCodeOffset = 8;

struct Tables {
    std::array<std::optional<quint8>, 128> toX{};
    std::array<std::optional<quint8>, 256> fromX{};
};

constexpr Tables makeTables()
{
    Tables tables;
    for (const KeyPosition &p : positions) {
        const auto x = quint8(p.linuxCode + xKeyCodeOffset);
        tables.toX[p.keyCode] = x;
        tables.fromX[x] = p.keyCode;
    }
    return tables;
}

constexpr bool isOneToOne()
{
    constexpr Tables tables = makeTables();
    for (const KeyPosition &p : positions) {
        if (p.keyCode >= 128 || p.linuxCode + xKeyCodeOffset > 255)
            return false;
        if (tables.fromX[*tables.toX[p.keyCode]] != p.keyCode)
            return false;
    }
    return true;
}
static_assert(isOneToOne(), "each key position must appear once on either side");

constexpr Tables tables = makeTables();

} // namespace

std::optional<quint8> xKeyCodeForKeyCode(quint32 keyCode)
{
    if (keyCode >= tables.toX.size())
        return std::nullopt;
    return tables.toX[keyCode];
}

std::optional<quint32> keyCodeForXKeyCode(quint32 xKeyCode)
{
    if (xKeyCode >= tables.fromX.size())
        return std::nullopt;
    const std::optional<quint8> code = tables.fromX[xKeyCode];
    if (!code)
        return std::nullopt;
    return quint32(*code);
}

} // namespace quorvel::x11
