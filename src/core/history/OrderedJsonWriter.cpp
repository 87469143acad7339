#include "core/history/OrderedJsonWriter.h"

#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// Doubles up to 2^53 that hold a whole number are written as integers, the form Qt's reader gives back
// as an integer and its writer writes the same way.
constexpr double largestExactInteger = 9007199254740992.0;

bool needsEscape(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
}

} // namespace

void OrderedJsonWriter::separate()
{
    if (m_out.isEmpty())
        return;
    const char last = m_out.back();
    if (last != '[' && last != '{' && last != ':')
        m_out.append(',');
}

void OrderedJsonWriter::beginArray()
{
    separate();
    m_out.append('[');
}

void OrderedJsonWriter::endArray()
{
    m_out.append(']');
}

void OrderedJsonWriter::beginObject()
{
    separate();
    m_out.append('{');
}

void OrderedJsonWriter::endObject()
{
    m_out.append('}');
}

void OrderedJsonWriter::key(QStringView name)
{
    string(name);
    m_out.append(':');
}

void OrderedJsonWriter::string(QStringView text)
{
    separate();
    m_out.append('"');
    // Most texts need no escape at all: a branch-free scan (which the compiler vectorizes) finds out,
    // and then the UTF-8 goes straight into the output.
    const char16_t *units = text.utf16();
    bool plain = true;
    for (qsizetype i = 0; i < text.size(); ++i)
        plain &= units[i] >= 0x20 && units[i] != u'"' && units[i] != u'\\';
    if (plain) {
        const qsizetype start = m_out.size();
        m_out.resize(start + m_utf8.requiredSpace(text.size()));
        char *end = m_utf8.appendToBuffer(m_out.data() + start, text);
        m_out.truncate(end - m_out.constData());
    } else {
        appendEscaped(text.toUtf8());
    }
    m_out.append('"');
}

void OrderedJsonWriter::appendEscaped(const QByteArray &utf8)
{
    // Only ASCII bytes ever need escaping, so the bytes of multi-byte characters pass through unchanged.
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    const char *run = begin;
    for (const char *p = begin; p != end; ++p) {
        if (!needsEscape(*p))
            continue;
        m_out.append(run, p - run);
        run = p + 1;
        switch (*p) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\b':
            m_out.append("\\b");
            break;
        case '\f':
            m_out.append("\\f");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const auto u = static_cast<unsigned char>(*p);
            const char escaped[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 0xF]};
            m_out.append(escaped, sizeof escaped);
        }
        }
    }
    m_out.append(run, end - run);
}

void OrderedJsonWriter::number(double value)
{
    separate();
    char buffer[32];
    std::to_chars_result result{};
    const bool whole = std::trunc(value) == value;
    if (whole && std::fabs(value) <= largestExactInteger)
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    else if (whole)
        // The shortest form of a larger whole double may be its bare digits (123456789012345667584),
        // an integer beyond what readers hold in 64 bits; with an exponent it reads back as the double.
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr - buffer);
}

void OrderedJsonWriter::boolean(bool value)
{
    separate();
    m_out.append(value ? "true" : "false");
}

} // namespace quorvel
