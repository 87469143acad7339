/*
 * Reads one microphone stream on a coroutine and passes each chunk to the current attempt's
 * stream, keeping a copy of every chunk while keeping is on. The reader's outcome (a normal end or
 * a failure) is stored in m_end, so a stream made later ends the same way after its replay.
 * makeReplayStream hands the kept chunks to a new channel and makes it the live target in one
 * step. stopKeeping drops the copies. close cancels the reader and turns forward and finish into
 * no-ops.
 */
#include "engine/recognition/AudioRelay.h"

#include "base/async/Cancelled.h"

namespace quorvel {

std::shared_ptr<AudioRelay> AudioRelay::start(Audio microphone)
{
    // Built with new because the constructor is private, which make_shared cannot reach.
    std::shared_ptr<AudioRelay> relay(new AudioRelay(std::move(microphone)));
    // The reader holds the relay until it ends, so the relay outlives every resume of it.
    relay->m_reader = spawn([relay](std::stop_token stop) { return relay->readMicrophone(std::move(stop)); });
    return relay;
}

AudioRelay::AudioRelay(Audio microphone) : m_microphone(std::move(microphone)) {}

QCoro::Task<void> AudioRelay::readMicrophone(std::stop_token stop)
{
    try {
        while (true) {
            // The read is created before the co_await so the stop token is bound to this one wait.
            auto reading = m_microphone.next(stop);
            const std::optional<QByteArray> chunk = co_await reading;
            // An empty optional means the microphone channel ended normally, so the loop leaves
            // and the end is recorded.
            if (!chunk)
                break;
            forward(*chunk);
        }
        finish(End{});
    } catch (const Cancelled &) {
        // The driver ended the dictation's recognition.
    } catch (...) {
        // Any other failure of the microphone, such as a capture error, is kept in m_end and
        // handed to the current and later streams.
        finish(End{std::current_exception()});
    }
    // Leaving the microphone stream stops the capture if it still runs.
    m_microphone.close();
}

void AudioRelay::forward(const QByteArray &chunk)
{
    // After close nothing is kept or forwarded, even if a chunk was already read.
    if (m_closed)
        return;
    if (m_keeping)
        m_given.push_back(chunk);
    if (m_current)
        m_current->push(chunk);
}

void AudioRelay::finish(End end)
{
    // After close the end is not recorded, so later streams end normally rather than with this
    // outcome.
    if (m_closed)
        return;
    if (m_current) {
        if (end.failure)
            m_current->fail(end.failure);
        else
            m_current->finish();
    }
    // Kept so that attach can end a stream that is made after the microphone has already ended.
    m_end = std::move(end);
}

AudioRelay::Audio AudioRelay::makeReplayStream()
{
    auto [sender, receiver] = Channel<QByteArray>::create();
    attach(sender);
    return std::move(receiver);
}

void AudioRelay::attach(const Channel<QByteArray>::Sender &stream)
{
    // The previous attempt's stream ends normally before the new one gets any chunk.
    if (m_current)
        m_current->finish();
    for (const QByteArray &chunk : m_given)
        stream.push(chunk);
    if (!m_end) {
        // With no recorded end, a closed relay ends the stream at once; otherwise the stream
        // becomes the live target.
        if (m_closed)
            stream.finish();
        else
            m_current = stream;
    } else if (m_end->failure) {
        stream.fail(m_end->failure);
    } else {
        stream.finish();
    }
}

void AudioRelay::stopKeeping()
{
    m_keeping = false;
    m_given.clear();
    // clear alone keeps the vector's buffer, so shrink_to_fit is what frees the memory of the kept
    // audio.
    m_given.shrink_to_fit();
}

void AudioRelay::close()
{
    // Cancelling first stops the reader before the flags change.
    m_reader.cancel();
    m_closed = true;
    if (m_current)
        m_current->finish();
    m_current.reset();
    m_given.clear();
}

} // namespace quorvel
