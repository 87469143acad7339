#include "ui/shell/PanelController.h"

#include "base/DefaultsStore.h"
#include "engine/session/DictationController.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Motion.h"
#include "ui/shell/PanelGeometry.h"
#include "ui/shell/PanelPlaceholder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvel::ui {

namespace geometry = panelgeometry;

namespace {
// Moves and resizes of a drag come in dozens a second; the frame is written once it settles.
constexpr std::chrono::milliseconds saveDelay{400};
} // namespace

PanelController::PanelController(DictationController &dictation, PanelState &state, DefaultsStore &defaults,
                                 bool persistsFrame, std::unique_ptr<PanelScreens> screens, QObject *parent)
    : QObject(parent), m_dictation(dictation), m_state(state), m_defaults(defaults), m_persistsFrame(persistsFrame),
      m_screens(screens ? std::move(screens) : std::make_unique<QtPanelScreens>()),
      m_minimumSize(geometry::minimumSize(state.showingSettings(), state.sidebarOpen()))
{
    const QPointer<PanelController> self(this);
    state.onSidebarChange = [self](bool open) {
        if (self)
            self->sidebarChanged(open);
    };
    state.onSettingsChange = [self](bool showing) {
        if (self)
            self->settingsChanged(showing);
    };
    state.onNeedsHeight = [self](double height) {
        if (self)
            self->growToHeight(height);
    };
    state.requestKeyboard = [self] {
        if (self)
            self->takeKeyboard();
    };

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &PanelController::saveFrame);
    // A quit within the save delay still keeps the last frame.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_saveTimer.isActive())
                saveFrame();
        });
}

PanelController::~PanelController()
{
    if (m_saveTimer.isActive())
        saveFrame();
    if (m_animation) {
        m_animation->disconnect(this);
        delete m_animation;
    }
    if (m_panel) {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeEventFilter(this);
        m_panel->removeEventFilter(this);
        m_panel->onEscape = nullptr;
        delete m_panel;
    }
}

void PanelController::setContentFactory(ContentFactory factory)
{
    m_contentFactory = std::move(factory);
}

void PanelController::show()
{
    m_dictation.captureContext();
    m_state.refreshTrust();
    if (!m_panel) {
        m_panel = makePanel();
        if (m_state.showingSettings())
            setSettings(true);
    }
    // The panel does not activate itself when shown (see FloatingPanel): the keyboard stays where it is.
    m_panel->show();
    m_panel->raise();
}

FloatingPanel *PanelController::makePanel()
{
    auto *panel = new FloatingPanel();
    m_panel = panel;
    // It takes the keyboard only when a view needs it: a click into a text field (below) or a request.
    panel->refuseKeyboardUntilAsked();
    panel->setWindowTitle(QStringLiteral("Quorvel"));
    panel->setAccessibleName(QStringLiteral("Quorvel"));
    panel->resize(geometry::defaultSize);
    updateMinSize();

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout must not impose the content's least size on the window: that would clamp the frame
    // animations. The controller keeps the least size itself, for what the user resizes.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget *content = m_contentFactory ? m_contentFactory(panel) : new PanelPlaceholder(panel);
    if (content)
        layout->addWidget(content);

    const QPointer<PanelController> self(this);
    panel->onEscape = [self] {
        if (self)
            self->handleEscape();
    };

    const std::optional<QRect> restored = m_persistsFrame ? restoredFrame() : std::nullopt;
    if (restored)
        applyFrame(*restored);
    else
        placeDefault();
    if (m_state.sidebarOpen())
        expandForSidebar(false);

    m_lastFrame = panel->geometry();
    panel->installEventFilter(this);
    qApp->installEventFilter(this);
    if (m_persistsFrame) {
        m_savesFrame = true;
        saveFrame();
    }
    return panel;
}

std::optional<QRect> PanelController::restoredFrame() const
{
    const std::optional<QString> text = m_defaults.text(frameKey);
    if (!text)
        return std::nullopt;
    const std::optional<QRect> frame = geometry::frameFromText(*text);
    if (!frame)
        return std::nullopt;
    // A frame saved on a screen that is gone (or with another arrangement) would put the panel where
    // nobody can reach it: it counts only when its centre lies on a screen now.
    for (const QRect &screen : m_screens->geometries())
        if (screen.contains(frame->center()))
            return frame;
    return std::nullopt;
}

void PanelController::placeDefault()
{
    const std::optional<QRect> visible = m_screens->visibleFrameUnderPointer();
    if (!visible)
        return;
    applyFrame(geometry::defaultFrame(*visible, m_panel->size()));
}

void PanelController::updateMinSize()
{
    m_minimumSize = geometry::minimumSize(m_state.showingSettings(), m_state.sidebarOpen());
}

void PanelController::sidebarChanged(bool open)
{
    if (!m_panel)
        return;
    if (open)
        expandForSidebar(true);
    else
        updateMinSize();
}

void PanelController::settingsChanged(bool showing)
{
    setSettings(showing);
}

void PanelController::expandForSidebar(bool animated)
{
    const QRect frame = settledFrame();
    const QRect target = geometry::sidebarFrame(frame, m_screens->visibleFrameOf(frame));
    if (target == frame) {
        updateMinSize();
        return;
    }
    if (!animated) {
        applyFrame(target);
        updateMinSize();
        return;
    }
    const QPointer<PanelController> self(this);
    animateFrame(target, [self] {
        if (self)
            self->updateMinSize();
    });
}

void PanelController::setSettings(bool showing)
{
    if (!m_panel)
        return;
    const QRect frame = settledFrame();
    if (showing) {
        m_frameBeforeSettings = frame;
        const QRect target = geometry::settingsFrame(frame, m_screens->visibleFrameOf(frame));
        updateMinSize();
        animateFrame(target);
        return;
    }
    updateMinSize();
    if (!m_frameBeforeSettings)
        return;
    const QSize remembered = m_frameBeforeSettings->size();
    m_frameBeforeSettings.reset();
    const QPointer<PanelController> self(this);
    animateFrame(geometry::leavingSettingsFrame(frame, remembered), [self] {
        if (self && self->m_panel && self->m_state.sidebarOpen())
            self->expandForSidebar(true);
    });
}

void PanelController::growToHeight(double height)
{
    if (!m_panel)
        return;
    const QRect frame = settledFrame();
    const std::optional<QRect> target =
        geometry::grownFrame(frame, int(std::lround(height)), m_screens->visibleFrameOf(frame));
    if (target)
        animateFrame(*target);
}

void PanelController::takeKeyboard()
{
    if (m_panel)
        m_panel->takeKeyboard();
}

bool PanelController::needsKeyboard(QObject *receiver) const
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || widget->window() != m_panel)
        return false;
    // A text view takes input methods while it is editable; the press may land on its viewport.
    for (QWidget *w = widget; w && w != m_panel; w = w->parentWidget())
        if (w->isEnabled() && w->testAttribute(Qt::WA_InputMethodEnabled) && (w->focusPolicy() & Qt::ClickFocus))
            return true;
    return false;
}

void PanelController::handleEscape()
{
    if (m_dictation.isBusy()) {
        m_dictation.cancel();
        return;
    }
    if (m_dictation.hasPendingAction()) {
        m_dictation.clearPendingAction();
        return;
    }
    if (m_state.showingSettings()) {
        if (m_state.editingModeID())
            m_state.setEditingModeID(std::nullopt);
        else
            m_state.setShowingSettings(false);
        return;
    }
    if (m_panel)
        m_panel->hide();
}

bool PanelController::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

QRect PanelController::settledFrame() const
{
    if (m_animation)
        return m_animation->endValue().toRect();
    return m_panel->geometry();
}

void PanelController::animateFrame(const QRect &frame, std::function<void()> completion)
{
    // A new frame change takes over from a running one, moving on from wherever that one stands. Its
    // target was worked out from the running one's target (settledFrame), and the running one's
    // completion still runs, after the new frame is reached: the frame and the least size come out
    // the same whatever overlapped.
    std::function<void()> superseded;
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
        superseded = std::move(m_completion);
    }
    m_completion = {};
    if (superseded)
        completion = [superseded = std::move(superseded), completion = std::move(completion)] {
            superseded();
            if (completion)
                completion();
        };

    const QRect from = m_panel->geometry();
    const std::chrono::milliseconds duration = motion().frame;
    // A hidden panel has nothing to show moving.
    if (duration.count() <= 0 || !m_panel->isVisible() || from == frame) {
        applyFrame(frame);
        if (completion)
            completion();
        return;
    }

    auto *animation = new QVariantAnimation(this);
    animation->setDuration(int(duration.count()));
    animation->setEasingCurve(easeOut());
    animation->setStartValue(from);
    animation->setEndValue(frame);
    m_animation = animation;
    m_completion = std::move(completion);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_panel)
            applyFrame(value.toRect());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, frame] {
        if (m_panel)
            applyFrame(frame);
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
        const std::function<void()> done = std::move(m_completion);
        m_completion = {};
        if (done)
            done();
    });
    animation->start();
}

void PanelController::applyFrame(const QRect &frame)
{
    m_settingFrame = true;
    m_panel->setGeometry(frame);
    m_settingFrame = false;
    m_lastFrame = m_panel->geometry();
}

bool PanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (m_panel && !m_panel->isActiveWindow() && needsKeyboard(watched))
            takeKeyboard();
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        const QRect now = m_panel->geometry();
        // A change of both comes as a move and then a resize, each already seeing the whole new frame:
        // the move leaves the last frame alone so the resize can tell which edges were dragged.
        if (event->type() == QEvent::Resize) {
            const QRect before = m_lastFrame;
            m_lastFrame = now;
            if (!m_settingFrame && !isAnimating())
                frameChangedByOthers(before);
        } else if (now.size() == m_lastFrame.size()) {
            m_lastFrame = now;
        }
        scheduleSave();
    }
    return QObject::eventFilter(watched, event);
}

void PanelController::frameChangedByOthers(const QRect &before)
{
    // The user (through the window manager) resized the panel: the least size holds here, and only here,
    // so that the controller's own frames may pass below it on their way.
    const QRect now = m_panel->geometry();
    const QRect clamped = geometry::clampedUserFrame(before, now, m_minimumSize);
    if (clamped != now)
        applyFrame(clamped);
}

void PanelController::scheduleSave()
{
    if (m_savesFrame)
        m_saveTimer.start();
}

void PanelController::saveFrame()
{
    m_saveTimer.stop();
    if (!m_panel || !m_savesFrame)
        return;
    const QString text = geometry::frameText(m_panel->geometry());
    if (m_defaults.text(frameKey) != text)
        m_defaults.setValue(frameKey, text);
}

} // namespace quorvel::ui
