#include "core/history/HistoryCodec.h"

#include "base/JsonFormat.h"
#include "core/history/JsonArrayElements.h"
#include "core/history/OrderedJsonWriter.h"

#include <QStringDecoder>

#include <simdjson.h>

#include <cmath>

namespace quorvel {

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

const QByteArrayView utf8ByteOrderMark("\xEF\xBB\xBF");

// QString::fromUtf8 reserves one UTF-16 unit per byte, twice what Cyrillic text needs, and keeps it.
// The reader has already checked the UTF-8, so the exact length can be counted first: every byte that
// starts a character is one unit, and a four-byte character (a surrogate pair) one more.
QString fromValidUtf8(std::string_view utf8)
{
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    QString text(units, Qt::Uninitialized);
    // ConvertInitialBom: a text that starts with U+FEFF keeps it.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = decoder.appendToBuffer(text.data(), QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    text.truncate(end - text.constData());
    return text;
}

// Reads the members of one object with the application's JSON conventions: a required member must be
// present with the right type; an optional one may also be missing or null. The first failure marks
// the whole reading failed.
class MemberReader {
public:
    explicit MemberReader(object members) : m_members(members) {}

    bool ok() const { return m_ok; }

    std::optional<element> optional(std::string_view key)
    {
        element value;
        if (m_members.at_key(key).get(value) != simdjson::SUCCESS || value.is_null())
            return std::nullopt;
        return value;
    }

    std::optional<element> required(std::string_view key)
    {
        std::optional<element> value = optional(key);
        m_ok &= value.has_value();
        return value;
    }

    QString string(const std::optional<element> &value)
    {
        std::string_view text;
        if (!value || !check(value->get_string().get(text)))
            return {};
        return fromValidUtf8(text);
    }

    double number(const std::optional<element> &value)
    {
        double number = 0;
        if (value)
            check(value->get_double().get(number));
        return number;
    }

    bool boolean(const std::optional<element> &value)
    {
        bool flag = false;
        if (value)
            check(value->get_bool().get(flag));
        return flag;
    }

    QUuid uuid(const std::optional<element> &value)
    {
        std::string_view text;
        if (!value || !check(value->get_string().get(text)))
            return {};
        const std::optional<QUuid> uuid = json::parseUuid(QString::fromLatin1(text.data(), qsizetype(text.size())));
        m_ok &= uuid.has_value();
        return uuid.value_or(QUuid());
    }

    // Optional members: missing or null give none, anything else must read.
    std::optional<QString> optionalString(std::string_view key)
    {
        const std::optional<element> value = optional(key);
        return value ? std::optional(string(value)) : std::nullopt;
    }
    std::optional<double> optionalNumber(std::string_view key)
    {
        const std::optional<element> value = optional(key);
        return value ? std::optional(number(value)) : std::nullopt;
    }
    std::optional<QUuid> optionalUuid(std::string_view key)
    {
        const std::optional<element> value = optional(key);
        return value ? std::optional(uuid(value)) : std::nullopt;
    }

private:
    bool check(simdjson::error_code error)
    {
        m_ok &= error == simdjson::SUCCESS;
        return error == simdjson::SUCCESS;
    }

    object m_members;
    bool m_ok = true;
};

std::optional<Version> readVersion(element value)
{
    object members;
    if (value.get_object().get(members) != simdjson::SUCCESS)
        return std::nullopt;
    MemberReader reader(members);
    Version version;
    version.id = reader.uuid(reader.required("id"));
    version.date = Timestamp{reader.number(reader.required("date"))};
    version.text = reader.string(reader.required("text"));
    version.modeName = reader.optionalString("modeName");
    version.modeID = reader.optionalString("mode");
    if (!reader.ok())
        return std::nullopt;
    return version;
}

std::optional<Transcript> readTranscript(element value)
{
    object members;
    if (value.get_object().get(members) != simdjson::SUCCESS)
        return std::nullopt;
    MemberReader reader(members);
    Transcript transcript;
    transcript.id = reader.uuid(reader.required("id"));
    transcript.date = Timestamp{reader.number(reader.required("date"))};
    transcript.text = reader.string(reader.required("text"));
    transcript.duration = reader.optionalNumber("duration");
    transcript.selectedVersionID = reader.optionalUuid("selectedVersionID");
    if (const std::optional<element> cancelled = reader.optional("cancelled"))
        transcript.cancelled = reader.boolean(cancelled);
    if (const std::optional<element> versions = reader.optional("versions")) {
        simdjson::dom::array elements;
        if (versions->get_array().get(elements) != simdjson::SUCCESS)
            return std::nullopt;
        for (element versionValue : elements) {
            std::optional<Version> version = readVersion(versionValue);
            if (!version)
                return std::nullopt;
            transcript.versions.append(std::move(*version));
        }
    }
    if (!reader.ok())
        return std::nullopt;
    return transcript;
}

void writeVersion(OrderedJsonWriter &out, const Version &version)
{
    out.beginObject();
    out.key(u"id");
    out.string(json::uuidString(version.id));
    out.key(u"date");
    out.number(version.date.secondsSinceReferenceDate);
    out.key(u"text");
    out.string(version.text);
    if (version.modeName) {
        out.key(u"modeName");
        out.string(*version.modeName);
    }
    if (version.modeID) {
        out.key(u"mode");
        out.string(*version.modeID);
    }
    out.endObject();
}

bool hasFiniteDates(const Transcript &transcript)
{
    if (!std::isfinite(transcript.date.secondsSinceReferenceDate))
        return false;
    for (const Version &version : transcript.versions) {
        if (!std::isfinite(version.date.secondsSinceReferenceDate))
            return false;
    }
    return true;
}

void appendRecord(DecodedHistory &history, std::optional<Transcript> transcript)
{
    if (transcript)
        history.items.append(std::move(*transcript));
    else
        history.damaged = true;
}

// The slow way, for a file that is JSON but holds a number the reader cannot represent (1e400), which
// fails the whole array at once: each element is read on its own, so only
// the record with that number is lost. Anything else that is not JSON still fails the whole file.
DecodedHistory decodeElementByElement(simdjson::dom::parser &parser, QByteArrayView json)
{
    DecodedHistory result;
    result.damaged = true;
    const std::optional<QList<QByteArrayView>> elements = topLevelArrayElements(json);
    if (!elements)
        return result;
    for (const QByteArrayView bytes : *elements) {
        element value;
        const simdjson::error_code error = parser.parse(bytes.data(), size_t(bytes.size()), true).get(value);
        if (error == simdjson::NUMBER_ERROR && numbersAreWellFormed(bytes))
            continue;
        if (error != simdjson::SUCCESS)
            return DecodedHistory{{}, true};
        appendRecord(result, readTranscript(value));
    }
    return result;
}

} // namespace

DecodedHistory decodeHistory(const QByteArray &bytes)
{
    static_assert(readingPadding >= simdjson::SIMDJSON_PADDING);
    // A byte-order mark before the array is no part of the JSON.
    QByteArrayView json(bytes);
    if (json.startsWith(utf8ByteOrderMark))
        json = json.sliced(utf8ByteOrderMark.size());
    // The free space after the data (not capacity() - size(), which also counts space before it).
    QByteArray shared = bytes;
    const bool padded = shared.data_ptr().freeSpaceAtEnd() >= readingPadding;

    DecodedHistory result;
    simdjson::dom::parser parser;
    simdjson::dom::array elements;
    simdjson::error_code error = parser.parse(json.data(), size_t(json.size()), !padded).get_array().get(elements);
    // An integer beyond 64 bits (an unknown member's, or a date another program wrote without an
    // exponent) is read as the double it stands for: the text is read again with such integers
    // given a fraction.
    std::optional<QByteArray> widened;
    if (error == simdjson::NUMBER_ERROR && numbersAreWellFormed(json)) {
        widened = widenLongIntegers(json);
        if (widened) {
            json = *widened;
            error = parser.parse(json.data(), size_t(json.size()), true).get_array().get(elements);
        }
    }
    if (error == simdjson::NUMBER_ERROR)
        return decodeElementByElement(parser, json);
    if (error != simdjson::SUCCESS) {
        result.damaged = true;
        return result;
    }
    result.items.reserve(qsizetype(elements.size()));
    for (element value : elements)
        appendRecord(result, readTranscript(value));
    return result;
}

std::optional<QByteArray> encodeTranscript(const Transcript &transcript)
{
    if (!hasFiniteDates(transcript))
        return std::nullopt;
    OrderedJsonWriter out;
    qsizetype characters = transcript.text.size() + 200;
    for (const Version &version : transcript.versions)
        characters += version.text.size() + 150;
    // Mostly Cyrillic: two bytes per character in UTF-8.
    out.reserve(characters * 2);

    out.beginObject();
    out.key(u"id");
    out.string(json::uuidString(transcript.id));
    out.key(u"date");
    out.number(transcript.date.secondsSinceReferenceDate);
    out.key(u"text");
    out.string(transcript.text);
    if (transcript.duration && std::isfinite(*transcript.duration)) {
        out.key(u"duration");
        out.number(*transcript.duration);
    }
    out.key(u"versions");
    out.beginArray();
    for (const Version &version : transcript.versions)
        writeVersion(out, version);
    out.endArray();
    if (transcript.selectedVersionID) {
        out.key(u"selectedVersionID");
        out.string(json::uuidString(*transcript.selectedVersionID));
    }
    out.key(u"cancelled");
    out.boolean(transcript.cancelled);
    out.endObject();
    return out.take();
}

std::optional<QByteArray> encodeHistory(const QList<Transcript> &items)
{
    QList<QByteArray> records;
    records.reserve(items.size());
    for (const Transcript &transcript : items) {
        std::optional<QByteArray> record = encodeTranscript(transcript);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return joinEncodedRecords(records);
}

QByteArray joinEncodedRecords(const QList<QByteArray> &records)
{
    qsizetype size = 2 + records.size();
    for (const QByteArray &record : records)
        size += record.size();
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append('[');
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            bytes.append(',');
        bytes.append(records[i]);
    }
    bytes.append(']');
    return bytes;
}

} // namespace quorvel
