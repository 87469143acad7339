/*
 * Checks the audio layer's pure rules without a sound server. Each microphone error kind has a
 * fixed message, returned as a QString and from what() as the same UTF-8 bytes. A source id counts
 * as built-in by the bus part of its name. The device choice is an index picked by a fixed order
 * of preference.
 */
#include "engine/audio/InputDevices.h"
#include "engine/audio/Microphone.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(MicrophoneError, SaysWhatHappenedInRussian)
{
    struct Case {
        MicrophoneError::Kind kind;
        const char *message;
    };
    for (const Case &c : {Case{MicrophoneError::Kind::unavailable, "Не удалось открыть микрофон."},
                          Case{MicrophoneError::Kind::disconnected, "Микрофон отключился."},
                          Case{MicrophoneError::Kind::failed, "Микрофон перестал отвечать."}}) {
        const MicrophoneError error(c.kind);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(c.message));
        // what() must return the very same UTF-8 bytes as the QString form.
        EXPECT_STREQ(error.what(), c.message);
    }
}

TEST(InputDevices, BuiltInMeansACardOnThePciOrPlatformBus)
{
    struct Case {
        const char *id;
        bool builtIn;
    };
    // Only the pci and platform ids are built-in; usb, bluetooth and a bare name are not.
    for (const Case &c : {Case{"alsa_input.pci-0000_00_1f.3.analog-stereo", true},
                          Case{"alsa_input.platform-snd_aloop.0.analog-stereo", true},
                          Case{"alsa_input.usb-Blue_Microphones_Yeti-00.analog-stereo", false},
                          Case{"bluez_input.00_1B_66_AA_BB_CC.0", false}, Case{"mic", false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isBuiltInSource(c.id), c.builtIn);
    }
}

TEST(InputDevices, TheChoiceTakesSavedThenBuiltInThenTheDefault)
{
    const QList<InputDevice> devices = {
        {"usb", "USB", false}, {"builtin-1", "Встроенный 1", true}, {"builtin-2", "Встроенный 2", true}};
    const QList<InputDevice> external = {{"usb", "USB", false}, {"headset", "Гарнитура", false}};
    struct Case {
        const char *name;
        QList<InputDevice> devices;
        std::optional<QString> saved;
        std::optional<QString> systemDefault;
        std::optional<qsizetype> chosen;
    };
    // The chosen value is an index into the list. A saved id that is still listed wins. Otherwise
    // the first built-in wins, even over a listed system default. Only with no built-in is the
    // default's index used. A default that is not listed, no default, or an empty list gives no
    // choice.
    const Case cases[] = {
        {"saved", devices, QString("usb"), QString("builtin-2"), 0},
        {"saved is gone: first built-in, not the default", devices, QString("gone"), QString("usb"), 1},
        {"nothing saved: first built-in", devices, std::nullopt, QString("usb"), 1},
        {"no built-in: the default", external, std::nullopt, QString("headset"), 1},
        {"no built-in, default not a listed microphone", external, std::nullopt, QString("speakers.monitor"),
         std::nullopt},
        {"no built-in, no default", external, QString("gone"), std::nullopt, std::nullopt},
        {"nothing at all", {}, QString("usb"), QString("usb"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseAmong(c.devices, c.saved, c.systemDefault), c.chosen);
    }
}

} // namespace
} // namespace quorvel
