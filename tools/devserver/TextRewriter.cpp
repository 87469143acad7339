/*
 * Implements the per-mode rewrites. rewrite checks the text length first, dispatches on the mode
 * string to a fixed transform, and rejects a blank result. It returns either the new text or a
 * status with an error code. description repeats these rules as help text.
 */
#include "TextRewriter.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace quorvel::devserver {

namespace {

QStringList words(const QString &text)
{
    // Static, so the pattern is compiled once. SkipEmptyParts drops the empty pieces that leading
    // or trailing whitespace would give.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.split(whitespace, Qt::SkipEmptyParts);
}

QString cleanup(const QString &text)
{
    static const QStringList fillers = {QStringLiteral("ну"), QStringLiteral("э"),    QStringLiteral("ээ"),
                                        QStringLiteral("эм"), QStringLiteral("типа"), QStringLiteral("короче")};
    QStringList kept;
    for (const QString &word : words(text)) {
        QString bare = word.toLower();
        // Commas and full stops are stripped only for the comparison, so "Ну," matches the filler
        // "ну" while the kept words stay as written.
        while (!bare.isEmpty() && (bare.endsWith(u',') || bare.endsWith(u'.')))
            bare.chop(1);
        if (!fillers.contains(bare))
            kept.append(word);
    }
    QString result = kept.join(u' ');
    // Only the first character is raised. A text made only of fillers ends up empty here, and
    // rewrite then rejects it as "empty".
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

QString custom(const QString &text, const QString &instruction)
{
    const QString command = instruction.trimmed().toLower();
    if (command == u"upper")
        return text.toUpper();
    if (command == u"lower")
        return text.toLower();
    if (command == u"reverse") {
        QStringList list = words(text);
        std::reverse(list.begin(), list.end());
        return list.join(u' ');
    }
    // Any other instruction is trimmed and put in brackets: instruction " shorter " on "hi" gives
    // "[shorter] hi".
    return QStringLiteral("[%1] %2").arg(instruction.trimmed(), text);
}

} // namespace

std::variant<QString, TextRewriter::Rejected> TextRewriter::rewrite(const QString &text, const QString &mode,
                                                                    const QString &instruction)
{
    // This limit counts UTF-16 code units of the text, while the instruction check below counts
    // code points.
    if (text.size() > maxTextLength)
        return Rejected{413, QStringLiteral("too_long")};

    QString result;
    if (mode == u"asIs") {
        result = text;
    } else if (mode == u"cleanup") {
        result = cleanup(text);
    } else if (mode == u"prompt") {
        result = QStringLiteral("Задача: ") + text.trimmed();
    } else if (mode == u"postirony") {
        result = text.trimmed() + QStringLiteral(" (но это не точно)");
    } else if (mode == u"custom") {
        if (instruction.trimmed().isEmpty() || instruction.toUcs4().size() > maxInstructionLength)
            return Rejected{400, QStringLiteral("bad_instruction")};
        result = custom(text, instruction);
    } else {
        return Rejected{400, QStringLiteral("unknown_mode")};
    }
    // A whitespace-only result answers 502, whichever mode produced it.
    if (result.trimmed().isEmpty())
        return Rejected{502, QStringLiteral("empty")};
    return result;
}

QString TextRewriter::description()
{
    return QStringLiteral(
        "Processing (POST api/v1/process) rewrites predictably:\n"
        "  asIs       the text unchanged\n"
        "  cleanup    filler words (ну, э, ээ, эм, типа, короче) dropped, spaces collapsed, first letter capitalised\n"
        "  prompt     \"Задача: \" followed by the text\n"
        "  postirony  the text followed by \" (но это не точно)\"\n"
        "  custom     instruction \"upper\" or \"lower\": the text in that case; \"reverse\": the words in reverse\n"
        "             order; any other instruction: \"[instruction] \" followed by the text\n"
        "  A text over 20000 characters answers too_long, an empty or over-long instruction bad_instruction,\n"
        "  an unknown mode unknown_mode, an empty result empty.\n");
}

} // namespace quorvel::devserver
