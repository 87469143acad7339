#include "ui/shell/StatusItemController.h"

#include "BuildConfig.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Symbols.h"
#include "ui/shell/PanelController.h"
#include "ui/shell/Updater.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

const QString clickHint = QStringLiteral("Клик — диктовка, правый клик — меню");
// The red of a running recording.
constexpr QColor recordingRed(0xff, 0x45, 0x3a);
// A grey that reads on light and dark trays alike, like the desktop's symbolic icons.
constexpr QColor idleGrey(0xbe, 0xbe, 0xbe);
constexpr int menuGap = 4;
// The symbol's share of the square the tray gives the icon.
constexpr double symbolShare = 0.8;

// One of our symbols, drawn only at the size the tray asks for (trays ask for 16 to 48 pixels, and
// each size is drawn for itself so the strokes stay sharp), centred in a square of that size.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        const QPixmap symbol = symbols::pixmap(m_name, side * symbolShare, FontWeight::medium, m_color, scale);
        QPixmap canvas(size * scale);
        canvas.setDevicePixelRatio(scale);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        const QSizeF symbolSize = QSizeF(symbol.size()) / scale;
        painter.drawPixmap(QPointF(std::round((size.width() - symbolSize.width()) * scale / 2) / scale,
                                   std::round((size.height() - symbolSize.height()) * scale / 2) / scale),
                           symbol);
        return canvas;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("quorvel-symbol"); }

private:
    const QString m_name;
    const QColor m_color;
};

QIcon symbolIcon(const QString &name, const QColor &color)
{
    return QIcon(new SymbolIconEngine(name, color));
}

QString escapedTitle(QString title)
{
    return title.replace(u'&', QStringLiteral("&&"));
}

} // namespace

QIcon StatusItemController::idleIcon()
{
    // Our own microphone, not a desktop theme's: looking a name up searches every installed theme.
    static const QIcon icon = symbolIcon(QStringLiteral("mic"), idleGrey);
    return icon;
}

QIcon StatusItemController::busyIcon()
{
    static const QIcon icon = symbolIcon(QStringLiteral("mic.fill"), recordingRed);
    return icon;
}

StatusItemController::StatusItemController(DictationController &dictation, AppSettings &settings,
                                           PanelController &panel, Updater &updater, StatusItemEnvironment environment,
                                           QObject *parent)
    : QObject(parent), m_dictation(dictation), m_settings(settings), m_panel(panel), m_updater(updater),
      m_environment(std::move(environment))
{
    if (!m_environment.trayAvailable)
        m_environment.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!m_environment.controlHeld)
        m_environment.controlHeld = [] {
            return bool(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        };

    buildMenu();
    if (m_environment.makeTrayIcon) {
        m_tray = new QSystemTrayIcon(this);
        // No context menu is attached: the tray host would open it on its own and a right click could
        // not be told from a Control-click.
        connect(m_tray, &QSystemTrayIcon::activated, this, &StatusItemController::activated);
    }
    refreshIcon();
    if (m_tray)
        m_tray->show();
    watchForTray();
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    m_menu->setAccessibleName(QStringLiteral("Quorvel"));
    m_toggleItem = m_menu->addAction(QString());
    connect(m_toggleItem, &QAction::triggered, this, &StatusItemController::toggleDictation);
    m_panelItem = m_menu->addAction(QString());
    connect(m_panelItem, &QAction::triggered, this, &StatusItemController::showPanel);
    m_menu->addSeparator();

    QAction *settingsItem = m_menu->addAction(QStringLiteral("Настройки…"));
    settingsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settingsItem, &QAction::triggered, this, &StatusItemController::openSettings);
    if (m_updater.hasFeed()) {
        QAction *updateItem = m_menu->addAction(QStringLiteral("Проверить обновления…"));
        connect(updateItem, &QAction::triggered, this, [this] { m_updater.checkThroughFramework(); });
    }
    m_menu->addSeparator();

    QAction *quitItem = m_menu->addAction(build::isDevelopmentBuild ? QStringLiteral("Выйти из Quorvel Dev")
                                                                    : QStringLiteral("Выйти из Quorvel"));
    // The shortcuts act while the menu is open, the only time it has the keyboard.
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitItem, &QAction::triggered, this, [this] {
        if (onQuit)
            onQuit();
        else
            QCoreApplication::quit();
    });

    // Whatever opens the menu, it opens with current titles.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItemController::refreshMenu);
}

void StatusItemController::refreshIcon()
{
    m_busyIcon = m_dictation.isBusy();
    m_accessibleDescription = m_busyIcon ? QStringLiteral("Quorvel — идёт диктовка") : QStringLiteral("Quorvel");
    if (m_tray) {
        m_tray->setIcon(m_busyIcon ? busyIcon() : idleIcon());
        m_tray->setToolTip(toolTip());
    }
}

QString StatusItemController::toolTip() const
{
    // A tray icon has no accessible description of its own: screen readers read its tool tip.
    return m_accessibleDescription + u'\n' + clickHint;
}

void StatusItemController::refreshMenu()
{
    const QString recordKey = m_settings.recordHotKey().displayString();
    const bool busy = m_dictation.isBusy();
    m_toggleItem->setText(escapedTitle(busy ? QStringLiteral("Остановить диктовку (%1)").arg(recordKey)
                                            : QStringLiteral("Диктовка в окошке (%1)").arg(recordKey)));
    m_toggleItem->setEnabled(m_dictation.phase().kind != DictationPhase::Kind::finishing);
    m_panelItem->setText(
        escapedTitle(QStringLiteral("Показать окошко (%1)").arg(m_settings.panelHotKey().displayString())));
}

void StatusItemController::activated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick: // the second click of a quick pair
        clicked(Qt::LeftButton, m_environment.controlHeld());
        break;
    case QSystemTrayIcon::Context:
        clicked(Qt::RightButton, m_environment.controlHeld());
        break;
    default:
        break;
    }
}

void StatusItemController::clicked(Qt::MouseButton button, bool controlHeld)
{
    if (button == Qt::RightButton || (button == Qt::LeftButton && controlHeld)) {
        popUpMenu(menuPosition());
        return;
    }
    if (button == Qt::LeftButton)
        m_dictation.toggle();
}

QPoint StatusItemController::menuPosition() const
{
    const QRect icon = m_tray ? m_tray->geometry() : QRect();
    // A tray that speaks the StatusNotifier protocol keeps the icon's place to itself.
    if (!icon.isValid() || icon.isEmpty())
        return QCursor::pos();
    const QPoint below(icon.x(), icon.y() + icon.height() + menuGap);
    QScreen *screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        return below;
    // A tray at the bottom of the screen: the menu opens above the icon instead of over it.
    const int menuHeight = m_menu->sizeHint().height();
    const QRect area = screen->availableGeometry();
    if (below.y() + menuHeight > area.y() + area.height() && icon.y() - menuGap - menuHeight >= area.y())
        return {icon.x(), icon.y() - menuGap - menuHeight};
    return below;
}

void StatusItemController::popUpMenu(QPoint at)
{
    refreshMenu();
    // popup, never exec: no nested event loop.
    m_menu->popup(at);
}

void StatusItemController::watchForTray()
{
    if (m_environment.trayAvailable())
        return;
    qInfo("No system tray is running: the panel is shown instead, and the icon appears when a tray starts");
    m_panel.show();
    m_trayPoll.setInterval(m_environment.trayPoll);
    connect(&m_trayPoll, &QTimer::timeout, this, [this] {
        if (!m_environment.trayAvailable())
            return;
        m_trayPoll.stop();
        qInfo("A system tray is running now: the icon is shown");
        if (m_tray) {
            // Asks the tray anew: the first request went to nobody.
            m_tray->hide();
            m_tray->show();
        }
    });
    m_trayPoll.start();
}

void StatusItemController::toggleDictation()
{
    m_dictation.toggle();
}

void StatusItemController::showPanel()
{
    m_panel.show();
}

void StatusItemController::openSettings()
{
    m_panel.show();
    m_panel.takeKeyboard();
    m_panel.state().setShowingSettings(true);
}

} // namespace quorvel::ui
