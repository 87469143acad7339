#include "platform/x11/X11MouseButtons.h"

namespace quorvel::x11 {

namespace {

constexpr int middle = 2;
constexpr int back = 3;
constexpr int forward = 4;
constexpr int xMiddle = 2;
constexpr int xBack = 8;
constexpr int xForward = 9;
// X buttons 4 to 7 are the wheel's steps; the extra buttons after forward start at 10.
constexpr int xAfterForward = xForward + 1;
constexpr int xLargest = 255;

} // namespace

std::optional<quint8> xButtonForButton(int button)
{
    switch (button) {
    case middle:
        return quint8(xMiddle);
    case back:
        return quint8(xBack);
    case forward:
        return quint8(xForward);
    default:
        break;
    }
    if (button <= forward || button - (forward + 1) > xLargest - xAfterForward)
        return std::nullopt;
    return quint8(button - (forward + 1) + xAfterForward);
}

} // namespace quorvel::x11
