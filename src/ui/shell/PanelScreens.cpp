/*
 * Chooses which screen's available geometry the panel controller works in, pairing the full and
 * the available geometry lists by index; the Qt implementation lists Qt's screens with the primary
 * first.
 */
#include "ui/shell/PanelScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace quorvel::ui {

std::optional<QRect> PanelScreens::visibleFrameOf(const QRect &frame) const
{
    // Like a window's screen: the one that holds the largest part of it.
    const QList<QRect> full = geometries();
    const QList<QRect> available = availableGeometries();
    qint64 best = 0;
    std::optional<QRect> found;
    // Only indexes present in both lists count. The strict comparison keeps the earlier screen on
    // a tie, and a frame touching no screen leaves none.
    for (qsizetype i = 0; i < full.size() && i < available.size(); ++i) {
        const QRect common = full[i].intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            found = available[i];
        }
    }
    return found;
}

std::optional<QRect> PanelScreens::visibleFrameUnderPointer() const
{
    const QList<QRect> full = geometries();
    const QList<QRect> available = availableGeometries();
    const QPoint pointer = cursorPosition();
    for (qsizetype i = 0; i < full.size() && i < available.size(); ++i)
        if (full[i].contains(pointer))
            return available[i];
    // A pointer on no screen falls back to the first entry, which is the primary screen in Qt's
    // list.
    if (!available.isEmpty())
        return available.first();
    return std::nullopt;
}

namespace {
QList<QScreen *> primaryFirst()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        // Removing before prepending leaves the primary screen exactly once, at index 0.
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    return screens;
}
} // namespace

QList<QRect> QtPanelScreens::availableGeometries() const
{
    QList<QRect> result;
    for (QScreen *screen : primaryFirst())
        result << screen->availableGeometry();
    return result;
}

QList<QRect> QtPanelScreens::geometries() const
{
    QList<QRect> result;
    for (QScreen *screen : primaryFirst())
        result << screen->geometry();
    return result;
}

QPoint QtPanelScreens::cursorPosition() const
{
    return QCursor::pos();
}

} // namespace quorvel::ui
