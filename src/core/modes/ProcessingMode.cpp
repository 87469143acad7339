/*
 * Maps each of the four built-in cases to its stored raw value and to its localized title and
 * summary. fromRawValue compares against each case's rawValue in allCases order, so the text
 * written by rawValue reads back as the same mode.
 */
#include "core/modes/ProcessingMode.h"

#include "base/Localization.h"

namespace quorvel {

std::optional<ProcessingMode> ProcessingMode::fromRawValue(QStringView raw)
{
    for (Value value : allCases()) {
        // The match is exact, so a stored "AsIs" or " asIs" gives none.
        if (ProcessingMode(value).rawValue() == raw)
            return ProcessingMode(value);
    }
    return std::nullopt;
}

QString ProcessingMode::rawValue() const
{
    switch (m_value) {
    case asIs:
        return QStringLiteral("asIs");
    case cleanup:
        return QStringLiteral("cleanup");
    case prompt:
        return QStringLiteral("prompt");
    case postirony:
        return QStringLiteral("postirony");
    }
    // This is reached only if m_value holds something outside the four cases, since every case
    // returns above.
    return {};
}

QString ProcessingMode::title() const
{
    switch (m_value) {
    case asIs:
        return localized(u"Как есть");
    case cleanup:
        return localized(u"Чистка");
    case prompt:
        return localized(u"Для ИИ");
    case postirony:
        return localized(u"Постирония");
    }
    // As in rawValue, this is reached only for a value outside the enum.
    return {};
}

QString ProcessingMode::summary() const
{
    switch (m_value) {
    case asIs:
        return localized(u"Без обработки");
    case cleanup:
        return localized(u"Убрать паразиты, повторы и оговорки");
    case prompt:
        return localized(u"Ясное сообщение нейросети");
    case postirony:
        return localized(u"Тот же смысл, постироничная подача");
    }
    // As in rawValue, this is reached only for a value outside the enum.
    return {};
}

} // namespace quorvel
