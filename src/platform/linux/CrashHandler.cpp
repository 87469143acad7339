/*
 * Installs one process-wide handler for five fatal signals that writes a single JSON crash record
 * to a descriptor the caller opened, then lets the signal kill the process with its default
 * action. install does all the unsafe work up front: it formats the JSON prefix with Qt, loads the
 * unwinder, allocates an alternate stack and saves the earlier signal actions into the global
 * HandlerState. The handler then only reads that state and fills a static RecordWriter, formatting
 * numbers itself. uninstall puts back exactly what install saved.
 */
#include "platform/linux/CrashHandler.h"

#include "base/Timestamp.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

namespace quorvel {

namespace {

// previous[i] in HandlerState belongs to handledSignals[i], so install and uninstall must walk
// this array in the same order.
constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int signalCount = int(std::size(handledSignals));
// Return addresses beyond this many are dropped from the record.
constexpr int maxFrames = 64;

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

// A fixed buffer that formats without allocating; text that does not fit is cut off, which leaves a
// record that the next launch skips as unreadable.
class RecordWriter {
public:
    void text(const char *s)
    {
        // Stops silently at capacity; the cut-off record then fails to parse as JSON.
        while (*s != '\0' && m_length < sizeof(m_buffer))
            m_buffer[m_length++] = *s++;
    }
    void bytes(const char *s, size_t length)
    {
        // Copies only what still fits, so an oversized prefix can never overrun the buffer.
        const size_t n = std::min(length, sizeof(m_buffer) - m_length);
        std::memcpy(m_buffer + m_length, s, n);
        m_length += n;
    }
    void integer(long long value)
    {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic keeps LLONG_MIN correct: its magnitude 2^63 fits in
        // unsigned long long, whereas -value would overflow.
        unsigned long long v =
            negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        // do-while, so zero still yields the single digit "0"; digits are collected lowest first
        // and copied back in reverse.
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative)
            text("-");
        while (n > 0 && m_length < sizeof(m_buffer))
            m_buffer[m_length++] = digits[--n];
    }
    void hex(std::uintptr_t value)
    {
        char digits[2 * sizeof(value)];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        // JSON has no hexadecimal numbers, so addresses go out as quoted strings such as
        // "0x7f3a10".
        text("\"0x");
        while (n > 0 && m_length < sizeof(m_buffer))
            m_buffer[m_length++] = digits[--n];
        text("\"");
    }
    void reset() { m_length = 0; }
    void flushTo(int descriptor) const
    {
        size_t written = 0;
        while (written < m_length) {
            // Loops over partial writes and gives up on the first failed or empty one, leaving the
            // record short.
            const ssize_t n = ::write(descriptor, m_buffer + written, m_length - written);
            if (n <= 0)
                return;
            written += size_t(n);
        }
    }

private:
    char m_buffer[6144];
    size_t m_length = 0;
};

// Everything the handler touches, prepared before the first signal can arrive.
struct HandlerState {
    int descriptor = -1;
    char prefix[512] = {};
    size_t prefixLength = 0;
    struct sigaction previous[signalCount] = {};
    stack_t previousStack = {};
    void *alternateStack = nullptr;
    std::atomic<bool> installed{false};
    std::atomic<bool> handling{false};
};

HandlerState state;

void dieWithDefaultAction(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void writeCrashRecord(int signal, const siginfo_t *info)
{
    // Static also means a second handler run would share this buffer, which the handling flag
    // prevents.
    static RecordWriter record; // static: the alternate stack is small
    record.reset();
    record.bytes(state.prefix, state.prefixLength);

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    record.text(",\"date\":");
    // Seconds are counted from referenceDateUnixSeconds, not from the Unix epoch.
    record.integer(static_cast<long long>(now.tv_sec) - static_cast<long long>(referenceDateUnixSeconds));
    record.text(".");
    const long millis = now.tv_nsec / 1000000;
    // Three separate digits keep leading zeros: 7 ms prints as ".007", where integer(7) alone
    // would give ".7".
    record.integer(millis / 100);
    record.integer(millis / 10 % 10);
    record.integer(millis % 10);

    record.text(",\"crashDiagnostics\":[{\"signal\":");
    record.integer(signal);
    record.text(",\"signalName\":\"");
    record.text(signalName(signal));
    record.text("\"");
    if (info != nullptr) {
        record.text(",\"code\":");
        record.integer(info->si_code);
        // si_addr is the faulting address only for fault signals; an abort carries none.
        if (signal != SIGABRT) {
            record.text(",\"faultAddress\":");
            record.hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
        }
    }
    void *frames[maxFrames];
    // The unwinder was already loaded during install, so this call does not load a library inside
    // the handler.
    const int frameCount = ::backtrace(frames, maxFrames);
    record.text(",\"frames\":[");
    for (int i = 0; i < frameCount; ++i) {
        if (i > 0)
            record.text(",");
        record.hex(reinterpret_cast<std::uintptr_t>(frames[i]));
    }
    // Closes the frames array, the diagnostic object, the diagnostics array and the object the
    // prefix opened; the newline ends the record.
    record.text("]}]}\n");
    record.flushTo(state.descriptor);
}

void onFatalSignal(int signal, siginfo_t *info, void *)
{
    // A second fatal signal while the first is being written (another thread, or the writing itself
    // failing) just ends the process.
    if (!state.handling.exchange(true))
        writeCrashRecord(signal, info);
    // The default action has just been restored, so the raised signal ends the process the way it
    // would have without a handler.
    dieWithDefaultAction(signal);
}

int findExecutableBase(dl_phdr_info *info, size_t, void *result)
{
    *static_cast<std::uintptr_t *>(result) = info->dlpi_addr;
    // Returning nonzero stops dl_iterate_phdr after the first object, so base is its load address.
    return 1; // the first object is the executable itself
}

// {"appVersion":"…","imageBase":"0x…","processID":N  — the fields known before any crash, JSON-escaped
// by Qt while it is still safe to use it.
bool preparePrefix(const QByteArray &appVersion)
{
    std::uintptr_t base = 0;
    ::dl_iterate_phdr(findExecutableBase, &base);
    const QJsonObject known{
        {QStringLiteral("appVersion"), QString::fromUtf8(appVersion)},
        {QStringLiteral("processID"), QCoreApplication::applicationPid()},
        {QStringLiteral("imageBase"), QStringLiteral("0x") + QString::number(quint64(base), 16)},
    };
    QByteArray prefix = QJsonDocument(known).toJson(QJsonDocument::Compact);
    // The compact JSON ends in "}"; chopping it lets the handler continue straight on with
    // ",\"date\":".
    prefix.chop(1); // the closing brace; the handler goes on from here
    // The prefix must fit the fixed array, otherwise install refuses.
    if (size_t(prefix.size()) >= sizeof(state.prefix))
        return false;
    std::memcpy(state.prefix, prefix.constData(), size_t(prefix.size()));
    state.prefixLength = size_t(prefix.size());
    return true;
}

} // namespace

bool CrashHandler::install(int recordDescriptor, const QByteArray &appVersion)
{
    // A negative descriptor or a second install is refused, keeping one handler per process.
    if (recordDescriptor < 0 || state.installed.load())
        return false;
    if (!preparePrefix(appVersion))
        return false;

    // The first backtrace() loads the unwinder; that must not happen inside the handler.
    void *warmUp[2];
    ::backtrace(warmUp, 2);

    // At least 64 KiB even where SIGSTKSZ is smaller, for backtrace and the formatting calls.
    const size_t stackSize = std::max<size_t>(SIGSTKSZ, 64 * 1024);
    state.alternateStack = ::operator new(stackSize);
    stack_t stack{};
    stack.ss_sp = state.alternateStack;
    stack.ss_size = stackSize;
    // The old stack is saved so that uninstall can restore it.
    if (::sigaltstack(&stack, &state.previousStack) != 0) {
        ::operator delete(state.alternateStack);
        state.alternateStack = nullptr;
        return false;
    }

    state.descriptor = recordDescriptor;
    // Clears a flag left over from an earlier install.
    state.handling = false;
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK puts the handler on the alternate stack, so a main-thread stack overflow is still
    // recorded; SA_SIGINFO supplies the code and address.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(handledSignals[i], &action, &state.previous[i]);
    // Set only after every action is in place.
    state.installed = true;
    return true;
}

void CrashHandler::uninstall()
{
    if (!state.installed.load())
        return;
    // The alternate stack is freed only after sigaltstack has swapped it out, so the system never
    // points at released memory.
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(handledSignals[i], &state.previous[i], nullptr);
    ::sigaltstack(&state.previousStack, nullptr);
    ::operator delete(state.alternateStack);
    state.alternateStack = nullptr;
    state.descriptor = -1;
    state.installed = false;
}

bool CrashHandler::isInstalled()
{
    return state.installed.load();
}

} // namespace quorvel
