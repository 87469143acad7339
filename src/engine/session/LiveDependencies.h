#pragma once

#include "core/api/QuorvelAPI.h"
#include "engine/session/DictationDependencies.h"
#include "platform/FrontmostApplication.h"
#include "platform/ProcessActivity.h"
#include "platform/SoundPlayer.h"

#include <memory>

namespace quorvel {

class AccountStore;
class HotKeyCenter;

// The pieces of the live record that come from the capture, recognition and insertion areas and from
// the platform backends; the application shell makes them.
struct LiveDependencyParts {
    std::function<QCoro::Task<bool>(std::stop_token)> microphoneAccess;
    std::function<Microphone(std::optional<QString> deviceUID)> openMicrophone;
    std::function<DictationDependencies::RecognitionStream(QString token, DictationDependencies::AudioStream audio)>
        recognize;
    std::shared_ptr<Pasteboard> pasteboard;
    std::function<void(QString text, std::optional<qint32> target, DictationDependencies::InsertCompletion)> insert;
    std::shared_ptr<FrontmostApplication> frontmost;
    std::shared_ptr<ProcessActivity> activity;
    std::shared_ptr<SoundPlayer> sounds;
    QuorvelAPI api;
};

// The record the application dictates with: the token and the account notices from the account
// store, hot keys at the center, and the given parts. The account and the center outlive the record.
//
// A revoked session is signed out only while it is still the current one: a late notice about a
// token that a new login has replaced changes nothing.
DictationDependencies makeLiveDependencies(AccountStore &account, HotKeyCenter &center, LiveDependencyParts parts);

} // namespace quorvel
