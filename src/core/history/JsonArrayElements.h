#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace quorvel {

// Helpers for reading a JSON array one element at a time, where one element must not fail the others.
// They look only at the structure; each element is then read by a JSON reader on its own.

// The bytes of each element of a top-level JSON array, in order, white space around them included;
// none when the text is not one array (unbalanced brackets, an unclosed string, anything after it).
std::optional<QList<QByteArrayView>> topLevelArrayElements(QByteArrayView json);

// Whether every number outside the strings of this JSON text is written as JSON allows
// (-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?), whatever its size.
bool numbersAreWellFormed(QByteArrayView json);

// The text with every integer of 20 digits or more outside its strings written as a number with a
// fraction (12345678901234567890123 becomes 12345678901234567890123.0), which a reader takes as a
// double instead of failing on an integer beyond 64 bits; none when it has no such integer.
std::optional<QByteArray> widenLongIntegers(QByteArrayView json);

} // namespace quorvel
