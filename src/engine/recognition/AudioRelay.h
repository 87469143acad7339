#pragma once

#include "base/async/Channel.h"
#include "base/async/TaskHandle.h"

#include <QByteArray>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvel {

// Reads the microphone stream of one dictation exactly once and feeds the recognition attempts: it
// keeps every chunk until the first result, so that a second attempt can start from the first
// chunk, and forwards each chunk to the attempt that runs now.
//
// It lives on the main thread with its reader, and each of its steps runs to its end without
// suspending. A new attempt's stream therefore gets the kept chunks and becomes the current one in
// one step, and no chunk read by the reader can fall between the replay and the live audio. The
// only lock involved is the channel's: the capture thread pushes into the microphone channel, this
// relay reads it on the main thread.
class AudioRelay : public std::enable_shared_from_this<AudioRelay> {
public:
    using Audio = Channel<QByteArray>::Receiver;

    // Makes the relay and starts its reader on the next turn of the event loop.
    static std::shared_ptr<AudioRelay> start(Audio microphone);

    // A new audio stream for one attempt: every kept chunk, then the live ones. The previous
    // attempt's stream ends here. When the microphone has already ended, the stream ends the same
    // way right after the kept chunks.
    Audio makeReplayStream();
    // The first result has come: nothing is kept from now on.
    void stopKeeping();
    // Ends the relay: the reader is cancelled (which stops the capture), the current stream ends
    // normally and the kept chunks are dropped. Nothing is recorded or forwarded afterwards.
    void close();

    bool isKeeping() const { return m_keeping; }
    std::size_t keptCount() const { return m_given.size(); }

private:
    struct End {
        std::exception_ptr failure; // none: the microphone stopped normally
    };

    explicit AudioRelay(Audio microphone);
    QCoro::Task<void> readMicrophone(std::stop_token stop);
    void forward(const QByteArray &chunk);
    void finish(End end);
    void attach(const Channel<QByteArray>::Sender &stream);

    Audio m_microphone;
    std::vector<QByteArray> m_given;
    bool m_keeping = true;
    std::optional<Channel<QByteArray>::Sender> m_current;
    std::optional<End> m_end;
    bool m_closed = false;
    TaskHandle<void> m_reader;
};

} // namespace quorvel
