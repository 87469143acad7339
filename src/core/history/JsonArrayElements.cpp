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

} // namespace quorvel
