#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>

class QSoundEffect;

namespace quorvel {

// The application's sounds through Qt Multimedia's sound effects, loaded when the player is made so
// the first "Tink" starts at once. Without an output device the effects fail to load and play nothing.
class SoundEffectPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    explicit SoundEffectPlayer(QObject *parent = nullptr);
    ~SoundEffectPlayer() override;

    void play(const QString &name) override;
    // Whether the sound has been read and can play.
    bool isLoaded(const QString &name) const;

    // The names it knows, and where each sound is.
    static QStringList names();
    static QUrl source(const QString &name);

private:
    std::map<QString, QSoundEffect *> m_effects;
};

} // namespace quorvel
