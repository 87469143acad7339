/*
 * Turns audio byte counts into scripted words. feed adds to a running total, makes final each word
 * whose whole byte span has now arrived, and shows the next word as live once half its span is in.
 * finish makes a trailing partial word final.
 */
#include "Recognizer.h"

#include <array>

namespace quorvel::devserver {

QString ScriptedRecognizer::word(qint64 index)
{
    static const std::array<const char *, 10> words = {"one", "two",   "three", "four", "five",
                                                       "six", "seven", "eight", "nine", "ten"};
    const QString text = QString::fromLatin1(words[std::size_t(index % qint64(words.size()))]);
    return index == 0 ? text : u' ' + text;
}

QString ScriptedRecognizer::textFor(qint64 bytes, qint64 bytesPerWord)
{
    // Rounds up to match finish: 20000 bytes at 16000 per word gives (20000 + 15999) / 16000 = 2
    // words, "one two".
    const qint64 count = (bytes + bytesPerWord - 1) / bytesPerWord;
    QString text;
    for (qint64 i = 0; i < count; ++i)
        text += word(i);
    return text;
}

RecognizerUpdate ScriptedRecognizer::feed(const QByteArray &audio)
{
    m_received += audio.size();
    RecognizerUpdate update;
    for (; m_wordsGiven < m_received / m_bytesPerWord; ++m_wordsGiven)
        update.finals.append(word(m_wordsGiven));
    // At 16000 bytes per word, 8000 leftover bytes show the next word live, but 7999 do not.
    if (m_received % m_bytesPerWord >= m_bytesPerWord / 2)
        update.live = word(m_wordsGiven);
    return update;
}

RecognizerUpdate ScriptedRecognizer::finish()
{
    RecognizerUpdate update;
    if (m_received > m_wordsGiven * m_bytesPerWord)
        update.finals.append(word(m_wordsGiven++));
    return update;
}

} // namespace quorvel::devserver
