/*
 * Builds the inserter's live environment from the window system's seams. Each callback is a lambda
 * that holds its own shared pointer to a seam, which keeps that seam alive as long as the
 * environment. It also asks the accessibility layer whether the focused field is a password field.
 */
#include "engine/insertion/LiveEnvironment.h"

#include "core/trace/TraceLog.h"
#include "engine/insertion/PasteKeystroke.h"

#include <QCoreApplication>

namespace quorvel {

Inserter::Environment liveEnvironment(InsertionSeams seams)
{
    Inserter::Environment env;
    env.pasteboard = seams.pasteboard;
    env.isTrusted = [input = seams.input] { return input->isAvailable(); };
    env.focusedFieldIsSecure = [focus = seams.focus] { return focusedFieldIsSecure(focus); };
    env.frontmostApp = [window = seams.activeWindow] { return window->processIdentifier(); };
    // The inserter compares this with the front application's process and only copies when they
    // match, so a dictation never pastes into this program's own windows.
    env.ownProcess = qint32(QCoreApplication::applicationPid());
    env.modifiersHeld = [input = seams.input] { return input->modifiersHeld(); };
    env.pressPaste = [input = seams.input, window = seams.activeWindow] { pressPaste(*input, *window); };
    return env;
}

QCoro::Task<bool> focusedFieldIsSecure(std::shared_ptr<AccessibilityFocus> focus)
{
    std::optional<FocusedElement> element;
    if (focus) {
        QCoro::Task<std::optional<FocusedElement>> asking = focus->focusedElement();
        element = co_await asking;
    }
    if (isTraceEnabled()) {
        const QString role = element && !element->role.isEmpty() ? element->role : QStringLiteral("-");
        const QString subrole = element && element->isPasswordField ? QStringLiteral("password") : QStringLiteral("-");
        writeTrace(QStringLiteral("focused role=%1 subrole=%2").arg(role, subrole));
    }
    // With no focus seam, or no element reported, the field counts as not secure.
    co_return element && element->isPasswordField;
}

} // namespace quorvel
