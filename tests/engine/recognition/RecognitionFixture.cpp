/*
 * Provides the shared setup for the recognition tests. SetUp starts the development server on a
 * free port with a scripted recognizer handler, then signs in to get a token. A test opens a
 * microphone channel and pushes numbered chunks into it, and every byte pushed is also added to
 * m_spoken. It then passes the resulting stream to collect, which drains it in a coroutine into a
 * shared Collected. finish and closeCodeOf run the event loop until the collector is done or the
 * server has recorded the socket's disconnect.
 */
#include "RecognitionFixture.h"

namespace quorvel::test {

// Reads until next yields an empty optional and appends each value. Any exception is stored in
// out->error instead of escaping. done is set on both paths so that finish can stop waiting. Both
// arguments are shared pointers, so the stream and the results stay alive while the coroutine is
// suspended.
QCoro::Task<void> collectStream(std::shared_ptr<RecognitionStream> stream, std::shared_ptr<Collected> out)
{
    try {
        while (true) {
            auto reading = stream->next(out->stop.get_token());
            std::optional<Recognition> value = co_await reading;
            if (!value)
                break;
            out->values.append(*value);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

RecognitionTimeouts RecognitionFixture::shortTimeouts()
{
    // Generous where a test does not wait for the limit itself, so a loaded machine or a sanitizer
    // build never turns a slow answer into a failure; tests of a limit shorten that one.
    RecognitionTimeouts timeouts;
    timeouts.upgrade = 20s;
    timeouts.connect = 10s;
    timeouts.firstMessageAfterFailedConnect = 200ms;
    timeouts.message = 10s;
    timeouts.finish = 10s;
    timeouts.failedSendGrace = 100ms;
    timeouts.closeLinger = 1s;
    return timeouts;
}

void RecognitionFixture::SetUp()
{
    ASSERT_TRUE(m_server.listen(0)) << m_server.errorString().toStdString();
    m_handler = new devserver::StreamingRecognitionHandler(
        [] { return std::unique_ptr<devserver::Recognizer>(new devserver::ScriptedRecognizer()); });
    m_handler->setCloseLinger(3s);
    m_server.setRecognitionHandler(m_handler);
    const devserver::DevAccount account = devserver::DevServer::defaultAccount();
    const auto issued = m_server.accounts().login(account.email, account.password, QStringLiteral("DEVICE-A"));
    // std::get throws if login returned anything but Issued, so a failed sign-in fails SetUp.
    m_token = std::get<devserver::AccountRegistry::Issued>(issued).token;
}

RecognitionSocket::Request RecognitionFixture::request(const QString &token) const
{
    const QuorvelAPI api(nullptr, QuorvelAPI::Options{m_server.baseURL(), 75s});
    return RecognitionSocket::Request{api.transcribeURL(), token, QStringLiteral("1.4.2")};
}

AudioStream RecognitionFixture::openMicrophone()
{
    auto [sender, receiver] = Channel<QByteArray>::create();
    microphone = sender;
    m_spoken.clear();
    return std::move(receiver);
}

QByteArray RecognitionFixture::chunk(int index, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((index * 31 + i) & 0xff);
    return bytes;
}

void RecognitionFixture::push(int index)
{
    const QByteArray bytes = chunk(index);
    m_spoken += bytes;
    microphone.push(bytes);
}

void RecognitionFixture::pushAll(int count)
{
    for (int i = 0; i < count; ++i)
        push(i);
}

std::shared_ptr<Collected> RecognitionFixture::collect(RecognitionStream stream)
{
    auto out = std::make_shared<Collected>();
    // The task handle is dropped. Progress is seen only through out, which the coroutine shares.
    collectStream(std::make_shared<RecognitionStream>(std::move(stream)), out);
    return out;
}

bool RecognitionFixture::finish(const std::shared_ptr<Collected> &collected, std::chrono::milliseconds limit)
{
    return runUntil([&] { return collected->done; }, limit);
}

std::optional<int> RecognitionFixture::closeCodeOf(qsizetype index)
{
    // The result of runUntil is ignored, so the size is checked again. A record that never
    // appeared yields nullopt, while one that exists but is still connected returns its current
    // closeCode.
    runUntil([&] { return m_handler->records().size() > index && record(index).disconnected; }, 5s);
    if (m_handler->records().size() <= index)
        return std::nullopt;
    return record(index).closeCode;
}

} // namespace quorvel::test
