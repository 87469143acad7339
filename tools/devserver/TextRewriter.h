#pragma once

#include <QString>

#include <variant>

namespace quorvel::devserver {

// The development backend's stand-in for the language model: a predictable rewrite per mode, so that
// a developer (and a test) can tell from the result which mode and instruction reached the server.
//   asIs       the text unchanged
//   cleanup    filler words ("ну", "э", "ээ", "эм", "типа", "короче") dropped, spaces collapsed,
//              the first letter capitalised
//   prompt     "Задача: " and the text
//   postirony  the text and " (но это не точно)"
//   custom     instruction "upper" / "lower": the text in upper / lower case; "reverse": the words in
//              reverse order; any other instruction: "[<instruction>] " and the text
// Errors, as error codes: a text over the length limit "too_long", an empty or over-long custom
// instruction "bad_instruction", an unknown mode "unknown_mode", an empty result "empty".
class TextRewriter {
public:
    static constexpr qsizetype maxTextLength = 20000;
    static constexpr qsizetype maxInstructionLength = 1000;

    struct Rejected {
        int status;
        QString code;
    };

    static std::variant<QString, Rejected> rewrite(const QString &text, const QString &mode,
                                                   const QString &instruction);
    // The help text that documents the rewrites.
    static QString description();
};

} // namespace quorvel::devserver
