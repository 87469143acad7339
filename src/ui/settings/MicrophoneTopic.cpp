#include "ui/settings/MicrophoneTopic.h"

#include "base/Localization.h"
#include "core/settings/AppSettings.h"
#include "engine/audio/InputDevices.h"
#include "ui/controls/MenuItems.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsSection.h"

#include <QHideEvent>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel::ui {

MicrophoneTopic::MicrophoneTopic(AppSettings &settings, DeviceSource devices, QWidget *parent)
    : TopicScroll(parent), m_settings(settings), m_source(std::move(devices))
{
    m_menu = new SettingsMenuButton(defaultTitle(), true, [this] { return makeMenu(); });
    m_menu->setAccessibleName(localized(u"Микрофон"));
    // One column as wide as the page, so the note wraps at the page's width and not at the menu's.
    auto *column = new QWidget;
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(SettingsSection::spacing);
    stack->addWidget(m_menu);
    stack->addWidget(
        new SettingsNote(localized(u"Внешний микрофон или гарнитура обычно слышат лучше встроенного."), false));
    auto *section = new SettingsSection(std::nullopt, true);
    section->addContent(column);
    addBlock(section);
    connect(&settings, &AppSettings::microphoneUIDChanged, this, &MicrophoneTopic::showTitle);
    showTitle();
}

namespace {

QCoro::Task<QList<InputDevice>> answerWith(QList<InputDevice> devices)
{
    co_return devices;
}

} // namespace

MicrophoneTopic::DeviceSource MicrophoneTopic::DeviceSource::fixed(QList<InputDevice> devices)
{
    return {[devices] { return std::optional(devices); }, [devices](std::stop_token) { return answerWith(devices); }};
}

MicrophoneTopic::MicrophoneTopic(AppSettings &settings, QWidget *parent)
    : MicrophoneTopic(settings, DeviceSource{&knownInputDevices, &listInputDevices}, parent)
{
}

QString MicrophoneTopic::defaultTitle()
{
    return localized(u"Микрофон компьютера (по умолчанию)");
}

QList<MicrophoneTopic::Entry> MicrophoneTopic::entries(const QList<InputDevice> &devices)
{
    // Built-in microphones get no entry of their own: the default entry stands for them.
    QList<Entry> list{{defaultTitle(), std::nullopt}};
    for (const InputDevice &device : devices) {
        if (!device.isBuiltIn)
            list.append({device.name, device.uid});
    }
    return list;
}

QString MicrophoneTopic::title(const QList<InputDevice> &devices, const std::optional<QString> &uid)
{
    if (!uid)
        return defaultTitle();
    for (const InputDevice &device : devices) {
        if (device.uid == *uid)
            return device.name;
    }
    return defaultTitle();
}

QMenu *MicrophoneTopic::makeMenu() const
{
    auto *menu = new QMenu;
    const std::optional<QString> current = m_settings.microphoneUID();
    AppSettings *settings = &m_settings;
    for (const Entry &entry : entries(m_devices)) {
        MenuItem item;
        item.title = entry.title;
        item.checked = entry.uid == current;
        item.handler = [settings, uid = entry.uid] { settings->setMicrophoneUID(uid); };
        addMenuItem(menu, std::move(item));
    }
    return menu;
}

void MicrophoneTopic::showEvent(QShowEvent *event)
{
    // Listed afresh each time the page comes on screen, and not while it stays. Reading the list may
    // wait for the sound server (up to its limit after a start or a restart of the server): the page
    // never waits for it, it shows what is known and takes the answer when it comes.
    if (!event->spontaneous()) {
        if (m_source.known)
            if (std::optional<QList<InputDevice>> known = m_source.known())
                m_devices = *known;
        if (m_source.list) {
            QPointer<MicrophoneTopic> self(this);
            m_listing =
                spawn([self, source = m_source](std::stop_token stop) { return listDevices(self, source, stop); });
        }
    }
    showTitle();
    TopicScroll::showEvent(event);
}

void MicrophoneTopic::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        m_listing.cancel();
    TopicScroll::hideEvent(event);
}

QCoro::Task<void> MicrophoneTopic::listDevices(QPointer<MicrophoneTopic> self, DeviceSource source,
                                               std::stop_token stop)
{
    QCoro::Task<QList<InputDevice>> listing = source.list(stop);
    QList<InputDevice> devices = co_await listing;
    if (!self)
        co_return;
    self->m_devices = std::move(devices);
    self->showTitle();
}

void MicrophoneTopic::showTitle()
{
    m_menu->setTitle(title(m_devices, m_settings.microphoneUID()));
}

} // namespace quorvel::ui
