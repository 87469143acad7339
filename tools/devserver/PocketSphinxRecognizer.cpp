/*
 * Wraps a PocketSphinx decoder fed with raw little-endian 16-bit audio. Decoders are slow to load,
 * so a destroyed recognizer returns its decoder to a process-wide pool, and create() takes from
 * that pool before loading a new one. feed() pushes samples through the decoder and reports the
 * partial hypothesis as live text. When the decoder leaves speech, feed() ends the utterance,
 * emits its hypothesis as a final and starts a new one; finish() does the same for the remaining
 * audio.
 */
#include "PocketSphinxRecognizer.h"

#include <err.h>
#include <pocketsphinx.h>

#include <QtEndian>

#include <vector>

#ifndef QUORVEL_POCKETSPHINX_MODEL_DIR
#define QUORVEL_POCKETSPHINX_MODEL_DIR "/usr/share/pocketsphinx/model"
#endif

namespace quorvel::devserver {

struct PocketSphinxRecognizer::Decoder {
    ps_decoder_t *decoder = nullptr;
    ~Decoder()
    {
        if (decoder)
            ps_free(decoder);
    }
};

namespace {

// Loading the model takes about a second; decoders of ended sockets wait here for the next one.
// The development server runs on one thread.
std::vector<std::unique_ptr<PocketSphinxRecognizer::Decoder>> &idleDecoders()
{
    static std::vector<std::unique_ptr<PocketSphinxRecognizer::Decoder>> idle;
    return idle;
}

} // namespace

std::unique_ptr<PocketSphinxRecognizer::Decoder> PocketSphinxRecognizer::loadDecoder()
{
    static const QByteArray model = QByteArrayLiteral(QUORVEL_POCKETSPHINX_MODEL_DIR) + "/en-us/";
    // Turns off the library's error logging; "-logfn" below also sends its log to /dev/null.
    err_set_logfp(nullptr);
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (model + "en-us").constData(), "-lm",
                                   (model + "en-us.lm.bin").constData(), "-dict",
                                   (model + "cmudict-en-us.dict").constData(), "-logfn", "/dev/null", nullptr);
    // Either failure, the configuration or the decoder, gives a null result, which create() passes
    // on.
    if (!config)
        return nullptr;
    auto decoder = std::make_unique<Decoder>();
    decoder->decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder->decoder)
        return nullptr;
    return decoder;
}

std::unique_ptr<PocketSphinxRecognizer> PocketSphinxRecognizer::create()
{
    std::unique_ptr<Decoder> decoder;
    if (!idleDecoders().empty()) {
        decoder = std::move(idleDecoders().back());
        idleDecoders().pop_back();
    } else {
        decoder = loadDecoder();
    }
    // A decoder that fails to start an utterance is discarded here, not returned to the pool.
    if (!decoder || ps_start_utt(decoder->decoder) < 0)
        return nullptr;
    return std::unique_ptr<PocketSphinxRecognizer>(new PocketSphinxRecognizer(std::move(decoder)));
}

PocketSphinxRecognizer::PocketSphinxRecognizer(std::unique_ptr<Decoder> decoder) : m_decoder(std::move(decoder)) {}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    // Ends the open utterance so a pooled decoder can be restarted cleanly by the next create().
    ps_end_utt(m_decoder->decoder);
    idleDecoders().push_back(std::move(m_decoder));
}

QString PocketSphinxRecognizer::token(const QString &words) const
{
    // Once any final has been emitted, later text gets a leading space. For example, "hello" then
    // "world" arrive as "hello" and " world", so appended finals stay separate words.
    return m_anyFinal ? u' ' + words : words;
}

RecognizerUpdate PocketSphinxRecognizer::feed(const QByteArray &audio)
{
    // Chunks need not end on a sample boundary.
    QByteArray bytes = m_oddByte + audio;
    // Keeps a trailing odd byte for the next chunk. For example, 5 bytes give 2 samples with 1
    // byte kept; then 3 more bytes make 4, giving 2 samples and none kept.
    m_oddByte = bytes.size() % 2 ? bytes.right(1) : QByteArray();
    std::vector<int16> samples(std::size_t(bytes.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
    ps_process_raw(m_decoder->decoder, samples.data(), samples.size(), FALSE, FALSE);

    const bool inSpeech = ps_get_in_speech(m_decoder->decoder) != 0;
    if (inSpeech)
        m_inUtterance = true;
    // An utterance ends at the first chunk after speech in which the decoder no longer detects
    // speech, that is, at a pause.
    if (m_inUtterance && !inSpeech)
        return endUtterance();

    RecognizerUpdate update;
    // Empty hypotheses are skipped, so silence yields an update with empty live text.
    if (const char *partial = ps_get_hyp(m_decoder->decoder, nullptr); partial && *partial)
        update.live = token(QString::fromUtf8(partial));
    return update;
}

RecognizerUpdate PocketSphinxRecognizer::endUtterance()
{
    RecognizerUpdate update;
    ps_end_utt(m_decoder->decoder);
    if (const char *words = ps_get_hyp(m_decoder->decoder, nullptr); words && *words) {
        update.finals.append(token(QString::fromUtf8(words)));
        m_anyFinal = true;
    }
    // Restarts at once, so feed() can keep processing audio after each final.
    ps_start_utt(m_decoder->decoder);
    m_inUtterance = false;
    return update;
}

RecognizerUpdate PocketSphinxRecognizer::finish()
{
    return endUtterance();
}

} // namespace quorvel::devserver
