#pragma once

#include "core/modes/ProcessingMode.h"

#include <QString>

#include <optional>
#include <variant>

namespace quorvel {

// What one backend rewrite is asked to do: a built-in mode, or a custom mode's instruction copied in
// when the request is made (the request never names the custom mode itself).
class ProcessingRequest {
public:
    static ProcessingRequest builtIn(ProcessingMode mode) { return ProcessingRequest(mode); }
    static ProcessingRequest custom(QString instruction) { return ProcessingRequest(std::move(instruction)); }

    std::optional<ProcessingMode> builtInMode() const
    {
        if (const auto *mode = std::get_if<ProcessingMode>(&m_value))
            return *mode;
        return std::nullopt;
    }
    std::optional<QString> instruction() const
    {
        if (const auto *text = std::get_if<QString>(&m_value))
            return *text;
        return std::nullopt;
    }

    friend bool operator==(const ProcessingRequest &, const ProcessingRequest &) = default;

private:
    explicit ProcessingRequest(ProcessingMode mode) : m_value(mode) {}
    explicit ProcessingRequest(QString instruction) : m_value(std::move(instruction)) {}

    std::variant<ProcessingMode, QString> m_value;
};

} // namespace quorvel
