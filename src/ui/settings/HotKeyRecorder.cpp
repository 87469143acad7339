#include "ui/settings/HotKeyRecorder.h"

#include "base/Localization.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "platform/x11/X11KeyCodes.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double cornerRadius = 6;
constexpr double horizontalPadding = 10;
// Above and below a refusal that takes two lines.
constexpr double verticalPadding = 4;
constexpr double recordingBorderOpacity = 0.6;

// Keys that only modify another key; pressed alone they are no combination.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The application's codes of the modifier keys themselves (Command, Shift, Caps Lock, Option, Control,
// their right-hand twins, Fn).
bool isModifierKeyCode(quint32 keyCode)
{
    static constexpr std::array<quint32, 10> codes = {54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    return std::find(codes.begin(), codes.end(), keyCode) != codes.end();
}

constexpr quint32 requiredModifiers = HotKey::commandMask | HotKey::optionMask | HotKey::controlMask;

} // namespace

HotKeyRecorder::HotKeyRecorder(HotKeyBinding hotKey, QString id, PanelState &state, Rule reject, HotKeyCenter &center,
                               DelayedCalls &delays, Timing timing, QWidget *parent)
    : PlainButton(parent), m_hotKey(std::move(hotKey)), m_id(std::move(id)), m_state(state),
      m_reject(std::move(reject)), m_center(center), m_delays(delays), m_timing(timing)
{
    setFont(uiFont(textSize, FontWeight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &HotKeyRecorder::toggle);
    connect(this, &PlainButton::hoverChanged, this, [this](bool) { update(); });
    connect(&m_state, &PanelState::recordingHotKeyChanged, this, &HotKeyRecorder::recordingChanged);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &HotKeyRecorder::focusWindowChanged);
    updateLook();
}

HotKeyRecorder::HotKeyRecorder(HotKeyBinding hotKey, QString id, PanelState &state, Rule reject, QWidget *parent)
    : HotKeyRecorder(std::move(hotKey), std::move(id), state, std::move(reject), HotKeyCenter::shared(),
                     DelayedCalls::system(), Timing{}, parent)
{
}

HotKeyRecorder::~HotKeyRecorder()
{
    // A field destroyed while recording must not leave the global keys paused.
    disconnect(&m_state, nullptr, this, nullptr);
    removeMonitor();
    if (isRecording()) {
        m_state.setRecordingHotKey(std::nullopt);
        m_center.resume();
    }
}

bool HotKeyRecorder::isRecording() const
{
    return m_state.recordingHotKey() == m_id;
}

QString HotKeyRecorder::shownText() const
{
    if (m_rejection)
        return *m_rejection;
    if (isRecording())
        return localized(u"Нажмите сочетание…");
    return m_hotKey.get().displayString();
}

void HotKeyRecorder::toggle()
{
    if (isRecording())
        stop();
    else
        start();
}

void HotKeyRecorder::start()
{
    // A field that recorded before sees the change and drops its monitor; the center stays paused.
    m_state.setRecordingHotKey(m_id);
    m_center.pause();
    if (m_state.requestKeyboard)
        m_state.requestKeyboard();
    removeMonitor();
    installMonitor();
    // A window manager may refuse the panel the keyboard; then no key would ever come and the global
    // keys would stay paused, so a recording without the keyboard ends soon after it began.
    const quint64 start = ++m_starts;
    m_delays.after(m_timing.keyboardWait, this, [this, start] {
        if (start == m_starts)
            checkKeyboard();
    });
    updateLook();
}

void HotKeyRecorder::stop()
{
    removeMonitor();
    if (isRecording()) {
        m_state.setRecordingHotKey(std::nullopt);
        m_center.resume();
    }
    updateLook();
}

void HotKeyRecorder::refresh()
{
    updateLook();
}

void HotKeyRecorder::recordingChanged()
{
    // Another field took over (or this one ended): only the monitor goes; the center and the state
    // belong to the field that records now.
    if (!isRecording())
        removeMonitor();
    updateLook();
}

void HotKeyRecorder::focusWindowChanged(QWindow *focus)
{
    if (!isRecording())
        return;
    const QWidget *top = window();
    if (focus && (focus == top->windowHandle() || focus->type() == Qt::Popup))
        return;
    if (QApplication::activePopupWidget())
        return;
    stop();
}

void HotKeyRecorder::checkKeyboard()
{
    if (isRecording() && !windowHasKeyboard())
        stop();
}

bool HotKeyRecorder::windowHasKeyboard() const
{
    return window()->isActiveWindow() || QApplication::activePopupWidget() != nullptr;
}

void HotKeyRecorder::installMonitor()
{
    qApp->installEventFilter(this);
    m_monitor = true;
}

void HotKeyRecorder::removeMonitor()
{
    if (m_monitor)
        qApp->removeEventFilter(this);
    m_monitor = false;
}

bool HotKeyRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_monitor)
        return PlainButton::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted: the key is the focus object's own, so no shortcut of the application fires.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handleKeyDown(static_cast<const QKeyEvent &>(*event));
        return true;
    default:
        return PlainButton::eventFilter(watched, event);
    }
}

void HotKeyRecorder::handleKeyDown(const QKeyEvent &event)
{
    if (isModifierKey(event.key()))
        return;
    const quint32 modifiers = HotKey::modifiersFromFlags(event.modifiers());
    // By position: the same key whatever the active layout types on it.
    const std::optional<quint32> keyCode = x11::keyCodeForXKeyCode(event.nativeScanCode());
    if (!keyCode) {
        // A key event without a usable key code (synthesised ones carry none): only Escape is understood.
        if (event.key() == Qt::Key_Escape && modifiers == 0)
            stop();
        return;
    }
    if (isModifierKeyCode(*keyCode))
        return;
    const HotKey candidate{*keyCode, modifiers};
    if (candidate.keyCode == HotKey::keyCodeEscape && candidate.modifiers == 0) {
        stop();
        return;
    }
    if ((candidate.modifiers & requiredModifiers) == 0 && !HotKey::isFunctionKey(candidate.keyCode)) {
        showRejection(localized(u"Нужен Super, Alt или Ctrl"));
        return;
    }
    if (const std::optional<QString> text = m_reject ? m_reject(candidate) : std::nullopt) {
        showRejection(*text);
        return;
    }
    // The global keys come back first, so that whoever registers the new key does so on a live center
    // and hears of a combination another program holds.
    stop();
    m_hotKey.set(candidate);
    updateLook();
}

void HotKeyRecorder::showRejection(const QString &text)
{
    m_rejection = text;
    updateLook();
    m_delays.after(m_timing.rejection, this, [this, text] {
        if (m_rejection != text)
            return;
        m_rejection.reset();
        updateLook();
    });
}

void HotKeyRecorder::hideEvent(QHideEvent *event)
{
    if (isRecording())
        stop();
    PlainButton::hideEvent(event);
}

void HotKeyRecorder::updateLook()
{
    const bool recording = isRecording();
    const QString text = shownText();
    if (text != this->text()) {
        setText(text);
        updateGeometry();
    }
    setToolTip(recording ? localized(u"Esc — отмена") : localized(u"Нажмите, чтобы задать новое сочетание"));
    setAccessibleName(localized(u"Сочетание: ") + m_hotKey.get().displayString());
    update();
}

QSize HotKeyRecorder::sizeHint() const
{
    // One width whatever the field shows: the key's name and the prompt fit on one line; a refusal that
    // is longer wraps (the field grows in height for its 1.6 s, never in width, so the column of fields
    // stays straight).
    const QFontMetricsF metrics(font());
    const double widest = std::max(metrics.horizontalAdvance(m_hotKey.get().displayString()),
                                   metrics.horizontalAdvance(localized(u"Нажмите сочетание…")));
    const int width = std::max(fieldMinimumWidth, int(std::ceil(widest + 2 * horizontalPadding)));
    const QRectF lines = metrics.boundingRect(QRectF(0, 0, width - 2 * horizontalPadding, QWIDGETSIZE_MAX),
                                              Qt::AlignCenter | Qt::TextWordWrap, text());
    return QSize(width, std::max(fieldHeight, int(std::ceil(lines.height() + 2 * verticalPadding))));
}

void HotKeyRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool recording = isRecording();
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, toQColor(style::wellFill(recording, isHovered())));

    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.setPen(QPen(recording ? toQColor(Theme::accent, recordingBorderOpacity) : toQColor(Theme::hairline), 1));
    painter.drawPath(border);

    const ThemeColor colour = m_rejection ? Theme::error : recording ? Theme::accent : Theme::text;
    painter.setPen(toQColor(colour));
    painter.setFont(font());
    painter.drawText(bounds.adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     text());
    paintFocusRing(painter, shape);
}

} // namespace quorvel::ui
