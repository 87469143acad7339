#include "platform/multimedia/SoundEffectPlayer.h"

#include <QSoundEffect>

namespace quorvel {

SoundEffectPlayer::SoundEffectPlayer(QObject *parent) : QObject(parent)
{
    for (const QString &name : names()) {
        auto *effect = new QSoundEffect(this);
        effect->setSource(source(name));
        m_effects[name] = effect;
    }
}

SoundEffectPlayer::~SoundEffectPlayer()
{
    // An effect destroyed while it plays tears its audio stream down under the sound server's thread;
    // stopping it first ends the stream in order.
    for (const auto &[name, effect] : m_effects) {
        effect->stop();
        delete effect;
    }
}

QStringList SoundEffectPlayer::names()
{
    return {QStringLiteral("Tink"), QStringLiteral("Pop"), QStringLiteral("Basso"), QStringLiteral("Bottle")};
}

QUrl SoundEffectPlayer::source(const QString &name)
{
    return QUrl(QStringLiteral("qrc:/quorvel/sounds/%1.wav").arg(name));
}

bool SoundEffectPlayer::isLoaded(const QString &name) const
{
    const auto found = m_effects.find(name);
    return found != m_effects.end() && found->second->status() == QSoundEffect::Ready;
}

void SoundEffectPlayer::play(const QString &name)
{
    const auto found = m_effects.find(name);
    if (found == m_effects.end())
        return;
    QSoundEffect *effect = found->second;
    // A sound still playing starts again from its beginning.
    effect->stop();
    effect->play();
}

} // namespace quorvel
