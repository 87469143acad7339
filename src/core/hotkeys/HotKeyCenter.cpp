#include "core/hotkeys/HotKeyCenter.h"

#include <limits>
#include <utility>

namespace quorvel {

namespace {

// Stands in where there is no window system to take global keys (a Wayland session without X):
// every combination is refused, so the application reports its keys as unavailable.
class RefusingHotKeyBackend final : public HotKeyBackend {
public:
    bool registerHotKey(quint32, quint32, quint32) override { return false; }
    void unregisterHotKey(quint32) override {}
    void setEventHandler(EventHandler) override {}
};

std::shared_ptr<HotKeyBackend> orRefusing(std::shared_ptr<HotKeyBackend> backend)
{
    if (backend)
        return backend;
    return std::make_shared<RefusingHotKeyBackend>();
}

} // namespace

HotKeyCenter &HotKeyCenter::shared()
{
    // Never destroyed: callbacks may still reach it while static objects are torn down at exit.
    static HotKeyCenter *center = new HotKeyCenter(nullptr);
    return *center;
}

void HotKeyCenter::installSharedBackend(std::shared_ptr<HotKeyBackend> backend)
{
    shared().setBackend(std::move(backend));
}

HotKeyCenter::HotKeyCenter(std::shared_ptr<HotKeyBackend> backend)
{
    setBackend(std::move(backend));
}

HotKeyCenter::~HotKeyCenter()
{
    withdrawAll();
    m_backend->setEventHandler(nullptr);
}

void HotKeyCenter::setBackend(std::shared_ptr<HotKeyBackend> backend)
{
    if (m_backend) {
        withdrawAll();
        m_backend->setEventHandler(nullptr);
    }
    m_backend = orRefusing(std::move(backend));
    m_backend->setEventHandler([this](quint32 identifier, bool pressed) { dispatch(identifier, pressed); });
    if (!m_paused) {
        for (const auto &[identifier, key] : m_keys)
            registerWithSystem(identifier, key);
    }
}

std::optional<quint32> HotKeyCenter::registerHotKey(const HotKey &key, std::function<void()> release,
                                                    std::function<void()> press)
{
    if (m_nextID > std::numeric_limits<quint32>::max())
        return std::nullopt;
    const auto identifier = quint32(m_nextID++);
    if (!m_paused && !registerWithSystem(identifier, key))
        return std::nullopt;
    m_keys[identifier] = key;
    m_handlers[identifier] = Handlers{std::move(press), std::move(release)};
    return identifier;
}

void HotKeyCenter::unregisterHotKey(std::optional<quint32> identifier)
{
    if (!identifier)
        return;
    if (m_registered.erase(*identifier) > 0)
        m_backend->unregisterHotKey(*identifier);
    m_keys.erase(*identifier);
    m_handlers.erase(*identifier);
}

void HotKeyCenter::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    withdrawAll();
}

void HotKeyCenter::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    // A key the system refuses now stays kept and unregistered; the next resume tries it again.
    for (const auto &[identifier, key] : m_keys)
        registerWithSystem(identifier, key);
}

void HotKeyCenter::dispatch(quint32 identifier, bool pressed)
{
    const auto found = m_handlers.find(identifier);
    if (found == m_handlers.end())
        return;
    // A copy: the callback may unregister its own key, which destroys the stored one.
    const std::function<void()> callback = pressed ? found->second.press : found->second.release;
    if (callback)
        callback();
}

bool HotKeyCenter::registerWithSystem(quint32 identifier, const HotKey &key)
{
    if (!m_backend->registerHotKey(identifier, key.keyCode, key.modifiers))
        return false;
    m_registered.insert(identifier);
    return true;
}

void HotKeyCenter::withdrawAll()
{
    const std::set<quint32> registered = std::exchange(m_registered, {});
    for (quint32 identifier : registered)
        m_backend->unregisterHotKey(identifier);
}

} // namespace quorvel
