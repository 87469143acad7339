#include "core/history/JsonArrayElements.h"

namespace quorvel {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks a JSON text byte by byte and knows whether a byte lies inside a string.
class StringTracker {
public:
    // Feeds one byte; true when it is part of a string (its quotes included).
    bool inString(char c)
    {
        if (m_escaped) {
            m_escaped = false;
            return true;
        }
        if (m_open) {
            if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_open = false;
            return true;
        }
        m_open = c == '"';
        return m_open;
    }
    bool open() const { return m_open; }

private:
    bool m_open = false;
    bool m_escaped = false;
};

// The length of the well-formed JSON number at the start of `text`, or 0 when there is none.
qsizetype numberLength(QByteArrayView text)
{
    qsizetype at = 0;
    const auto digits = [&] {
        const qsizetype start = at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        return at - start;
    };
    if (at < text.size() && text[at] == '-')
        ++at;
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (digits() == 0)
        return 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0)
            return 0;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (digits() == 0)
            return 0;
    }
    return at;
}

} // namespace

std::optional<QList<QByteArrayView>> topLevelArrayElements(QByteArrayView json)
{
    qsizetype at = 0;
    while (at < json.size() && isJsonSpace(json[at]))
        ++at;
    if (at == json.size() || json[at] != '[')
        return std::nullopt;
    QList<QByteArrayView> elements;
    StringTracker strings;
    int depth = 0;
    qsizetype start = ++at;
    for (; at < json.size(); ++at) {
        const char c = json[at];
        if (strings.inString(c))
            continue;
        if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            const QByteArrayView element = json.sliced(start, at - start);
            // "[]" and "[ ]" have no element; an empty one anywhere else is left for the reader to reject.
            if (c == ',' || !elements.isEmpty() || !element.trimmed().isEmpty())
                elements.append(element);
            start = at + 1;
            if (c == ']')
                break;
        }
    }
    if (at == json.size())
        return std::nullopt;
    for (++at; at < json.size(); ++at) {
        if (!isJsonSpace(json[at]))
            return std::nullopt;
    }
    return elements;
}

bool numbersAreWellFormed(QByteArrayView json)
{
    StringTracker strings;
    for (qsizetype at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (strings.inString(c) || (c != '-' && !isDigit(c)))
            continue;
        const qsizetype length = numberLength(json.sliced(at));
        if (length == 0)
            return false;
        at += length;
        // A number ends where a structural character or white space begins.
        if (at < json.size() && !isJsonSpace(json[at]) && json[at] != ',' && json[at] != ']' && json[at] != '}')
            return false;
    }
    return true;
}

std::optional<QByteArray> widenLongIntegers(QByteArrayView json)
{
    // 2^64 has 20 digits: anything shorter fits a 64-bit integer, signed or not.
    constexpr qsizetype longDigits = 20;
    QByteArray widened;
    qsizetype copied = 0;
    StringTracker strings;
    for (qsizetype at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (strings.inString(c) || (c != '-' && !isDigit(c)))
            continue;
        const qsizetype length = numberLength(json.sliced(at));
        if (length == 0)
            return std::nullopt;
        const QByteArrayView number = json.sliced(at, length);
        const qsizetype digits = length - (number.startsWith('-') ? 1 : 0);
        const bool integer = !number.contains('.') && !number.contains('e') && !number.contains('E');
        at += length;
        if (integer && digits >= longDigits) {
            widened.append(json.sliced(copied, at - copied));
            widened.append(".0");
            copied = at;
        }
        // The character that ended the number is no part of a string or of another number.
        --at;
    }
    if (copied == 0)
        return std::nullopt;
    widened.append(json.sliced(copied));
    return widened;
}

} // namespace quorvel
