#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <ostream>

// Failures show frames as "x,y w×h", sizes as "w×h" and texts as text instead of raw bytes; found by argument lookup,
// so they live beside QRect and QString in the global namespace.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "×" << r.height();
}

inline void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << "×" << size.height();
}

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
