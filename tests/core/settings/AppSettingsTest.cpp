/*
 * Drives AppSettings over two kinds of defaults store. RecordingDefaultsStore keeps every write,
 * so tests can check exactly which keys a call stores. FileDefaultsStore, on a JSON file in a
 * temporary folder, shows what survives a reload. Each test builds settings over a store, calls
 * setters, then reads back through the same object, a fresh AppSettings over the same store, or
 * the store itself. Together they pin down that construction writes only the microphone entry,
 * that unreadable values read as defaults but stay stored, which setters write and signal, how
 * per-application modes resolve, and the limits and ordering of custom modes.
 */
#include "RecordingDefaultsStore.h"

#include "base/FileDefaultsStore.h"
#include "base/JsonFormat.h"
#include "core/settings/AppSettings.h"
#include "core/settings/DefaultsKey.h"
#include "support/TemporaryFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using test::RecordingDefaultsStore;

namespace {

// Raw store name of a key, so expectations compare against the same strings AppSettings writes.
QString key(DefaultsKey k)
{
    return rawValue(k);
}

// Builds the bytes expected under the customModes key: a compact JSON array of each mode's toJson,
// in list order.
QByteArray modesData(const QList<CustomMode> &modes)
{
    QJsonArray array;
    for (const CustomMode &mode : modes)
        array.append(mode.toJson());
    return json::compact(array);
}

// Each call draws a new UUID, so two modes made from the same name are still different. The
// instruction is built from the name, so it is never blank.
CustomMode mode(const char *name)
{
    return CustomMode{QUuid::createUuid(), QString::fromUtf8(name), QStringLiteral("Инструкция ") + name};
}

QStringList namesOf(const QList<CustomMode> &modes)
{
    QStringList names;
    for (const CustomMode &m : modes)
        names << m.name;
    return names;
}

} // namespace

TEST(DefaultsKey, ListsTheTwelveKeysOfTheApplication)
{
    QStringList keys;
    // Order is checked as well as membership.
    for (DefaultsKey k : allDefaultsKeys)
        keys << rawValue(k);
    EXPECT_EQ(keys,
              (QStringList{"recordHotKey", "quickHotKey", "panelHotKey", "mouseButton", "processingMode", "modeByApp",
                           "customModes", "settingsTopic", "microphoneUID", "sidebarOpen", "trace", "accountEmail"}));
}

// Reading defaults must not store them. The one write is the removal of microphoneUID, recorded as
// a write of no value.
TEST(AppSettings, FreshDefaultsWriteNothingButTheMicrophoneRemoval)
{
    constexpr quint32 option = HotKey::optionMask;
    constexpr quint32 control = HotKey::controlMask;
    constexpr quint32 shift = HotKey::shiftMask;
    struct Case {
        bool developmentBuild;
        HotKey dictation;
        HotKey panel;
    };
    // A development build adds Control to both defaults.
    const Case cases[] = {
        {false, {HotKey::keyCodeR, option}, {HotKey::keyCodeR, option | shift}},
        {true, {HotKey::keyCodeR, control | option}, {HotKey::keyCodeR, control | option | shift}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.developmentBuild ? "development build" : "release build");
        RecordingDefaultsStore store;
        AppSettings settings(store, c.developmentBuild);
        EXPECT_EQ(settings.recordHotKey(), c.dictation);
        EXPECT_EQ(settings.quickHotKey(), c.dictation);
        EXPECT_EQ(settings.panelHotKey(), c.panel);
        EXPECT_EQ(settings.mouseButton(), std::nullopt);
        EXPECT_EQ(settings.mode(), ModeChoice::builtIn(ProcessingMode::asIs));
        EXPECT_TRUE(settings.modeByApp().isEmpty());
        EXPECT_TRUE(settings.customModes().isEmpty());
        EXPECT_EQ(settings.microphoneUID(), std::nullopt);
        EXPECT_EQ(store.writes(),
                  (QList<RecordingDefaultsStore::Write>{{key(DefaultsKey::microphoneUID), std::nullopt}}));
    }
}

TEST(AppSettings, ReadsBackEverythingItWrote)
{
    RecordingDefaultsStore store;
    const CustomMode letter = mode("Письмо");
    {
        AppSettings settings(store, false);
        settings.setRecordHotKey({HotKey::keyCodeSpace, HotKey::commandMask});
        settings.setQuickHotKey({HotKey::keyCodeV, HotKey::controlMask | HotKey::shiftMask});
        settings.setPanelHotKey({HotKey::functionKeyCodes[4], 0});
        settings.setMouseButton(8);
        settings.setCustomModes({letter});
        settings.setMode(ModeChoice::custom(letter.id));
        settings.setModeByApp({{"firefox", "prompt"}, {"org.telegram.desktop", ModeChoice::custom(letter.id).id()}});
        settings.setMicrophoneUID(QStringLiteral("alsa_input.usb-Blue_Yeti"));
    }
    // Clearing the record first shows that constructing over stored values writes back only the
    // microphone, with the value it read.
    store.forgetWrites();
    AppSettings reread(store, false);
    EXPECT_EQ(reread.recordHotKey(), (HotKey{HotKey::keyCodeSpace, HotKey::commandMask}));
    EXPECT_EQ(reread.quickHotKey(), (HotKey{HotKey::keyCodeV, HotKey::controlMask | HotKey::shiftMask}));
    EXPECT_EQ(reread.panelHotKey(), (HotKey{HotKey::functionKeyCodes[4], 0}));
    EXPECT_EQ(reread.mouseButton(), 8);
    EXPECT_EQ(reread.customModes(), QList<CustomMode>{letter});
    EXPECT_EQ(reread.mode(), ModeChoice::custom(letter.id));
    EXPECT_EQ(reread.modeByApp().value("org.telegram.desktop"), ModeChoice::custom(letter.id).id());
    EXPECT_EQ(reread.microphoneUID(), QStringLiteral("alsa_input.usb-Blue_Yeti"));
    EXPECT_EQ(store.writes(), (QList<RecordingDefaultsStore::Write>{
                                  {key(DefaultsKey::microphoneUID), QStringLiteral("alsa_input.usb-Blue_Yeti")}}));
}

TEST(AppSettings, UnreadableStoredValuesFallBackToDefaultsAndStayStored)
{
    const QString someID = json::uuidString(QUuid::createUuid());
    // The first entry is complete and the second lacks its instruction. The whole list must then
    // read as empty rather than keep the good entry.
    const QByteArray missingInstruction = R"([{"id":")" + someID.toLatin1() +
                                          R"(","name":"x","instruction":"y"},{"id":")" + someID.toLatin1() +
                                          R"(","name":"без инструкции"}])";
    using Check = std::function<bool(const AppSettings &)>;
    const Check defaultRecordKey = [](const AppSettings &s) {
        return s.recordHotKey() == HotKey::defaultDictation(false);
    };
    const Check defaultQuickKey = [](const AppSettings &s) {
        return s.quickHotKey() == HotKey::defaultDictation(false);
    };
    const Check defaultPanelKey = [](const AppSettings &s) { return s.panelHotKey() == HotKey::defaultPanel(false); };
    const Check noMouse = [](const AppSettings &s) { return !s.mouseButton(); };
    const Check asIs = [](const AppSettings &s) { return s.mode() == ModeChoice::defaultMode(); };
    const Check noAppModes = [](const AppSettings &s) { return s.modeByApp().isEmpty(); };
    const Check noCustomModes = [](const AppSettings &s) { return s.customModes().isEmpty(); };
    struct Case {
        const char *name;
        DefaultsKey key;
        DefaultsValue stored;
        Check isDefault;
    };
    // Each case stores a value of the wrong kind or shape under one key. A value of another kind
    // (text for data, a flag, an integer) is rejected just like malformed content. 1 << 40 is
    // 1099511627776, beyond int, so it is rejected rather than truncated.
    const Case cases[] = {
        {"hot key as text", DefaultsKey::recordHotKey, QStringLiteral("⌥R"), defaultRecordKey},
        {"hot key data not JSON", DefaultsKey::recordHotKey, QByteArray("R"), defaultRecordKey},
        {"hot key without modifiers", DefaultsKey::quickHotKey, QByteArray(R"({"keyCode":15})"), defaultQuickKey},
        {"hot key with a negative code", DefaultsKey::panelHotKey, QByteArray(R"({"keyCode":-1,"modifiers":0})"),
         defaultPanelKey},
        {"mouse button as text", DefaultsKey::mouseButton, QStringLiteral("3"), noMouse},
        {"mouse button as flag", DefaultsKey::mouseButton, true, noMouse},
        {"mouse button beyond int", DefaultsKey::mouseButton, qint64(1) << 40, noMouse},
        {"mode without UUID", DefaultsKey::processingMode, QStringLiteral("custom:"), asIs},
        {"mode in other letter case", DefaultsKey::processingMode, QStringLiteral("Cleanup"), asIs},
        {"mode as integer", DefaultsKey::processingMode, qint64(1), asIs},
        {"per-application modes as text", DefaultsKey::modeByApp, QStringLiteral("firefox=prompt"), noAppModes},
        {"custom modes with one lacking instruction", DefaultsKey::customModes, missingInstruction, noCustomModes},
        {"custom modes as an object", DefaultsKey::customModes, QByteArray(R"({"modes":[]})"), noCustomModes},
        {"custom modes as text", DefaultsKey::customModes, QStringLiteral("[]"), noCustomModes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDefaultsStore store;
        store.preset(key(c.key), c.stored);
        AppSettings settings(store, false);
        EXPECT_TRUE(c.isDefault(settings));
        // The unreadable value must still be stored unchanged, and microphoneUID is the only key
        // written.
        EXPECT_EQ(store.value(key(c.key)), c.stored);
        EXPECT_EQ(store.writtenKeys(), QStringList{key(DefaultsKey::microphoneUID)});
    }

    // The microphone is the one value that is written back: a value of the wrong kind is removed.
    RecordingDefaultsStore store;
    // An integer where text is expected is removed when the settings are created.
    store.preset(key(DefaultsKey::microphoneUID), qint64(7));
    AppSettings settings(store, false);
    EXPECT_EQ(settings.microphoneUID(), std::nullopt);
    EXPECT_FALSE(store.contains(key(DefaultsKey::microphoneUID)));
}

// The file stores each key as an object with a type and a value. One integer among the texts makes
// the whole mapping read as empty, while the valid processingMode in the same file is still read.
TEST(AppSettings, APerApplicationMappingWithOneNonTextValueReadsAsEmpty)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("defaults.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"modeByApp":{"type":"textDictionary","value":{"firefox":"prompt","kate":3,"org.kde.dolphin":"asIs"}},)"
        R"("processingMode":{"type":"text","value":"cleanup"}})");
    file.close();

    FileDefaultsStore store(path);
    AppSettings settings(store, false);
    EXPECT_TRUE(settings.modeByApp().isEmpty());
    EXPECT_EQ(settings.mode(), ModeChoice::builtIn(ProcessingMode::cleanup));
}

// Shows that a write replaces only its own key in the file. An unreadable mapping, and a flag set
// by a second store on the same path, both survive another field's write until the mapping itself
// is set.
TEST(AppSettings, AnUnreadableStoredValueStaysInTheFileUntilItsFieldIsWritten)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("defaults.json");
    const QByteArray stored = R"({"modeByApp":{"type":"textDictionary","value":{"firefox":"prompt","kate":3}}})";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    const QJsonValue unreadable = QJsonDocument::fromJson(stored).object().value("modeByApp");
    const auto storedModeByApp = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value("modeByApp")
                                              : QJsonValue();
    };

    FileDefaultsStore store(path);
    AppSettings settings(store, false);                              // writes the microphone at creation
    FileDefaultsStore(path).setValue(key(DefaultsKey::trace), true); // switched on from outside meanwhile
    settings.setMode(ModeChoice::builtIn(ProcessingMode::prompt));
    // The write is awaited before the file is read directly.
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_EQ(storedModeByApp(), unreadable);
    EXPECT_EQ(FileDefaultsStore(path).flag(key(DefaultsKey::trace)), true);

    // The settings read the bad mapping as empty, so setting one application stores a mapping with
    // only that entry, and firefox is gone.
    settings.setModeForApp(ModeChoice::builtIn(ProcessingMode::cleanup), QStringLiteral("kate"));
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_EQ(FileDefaultsStore(path).textDictionary(key(DefaultsKey::modeByApp)),
              (TextDictionary{{"kate", "cleanup"}}));
}

TEST(AppSettings, TextsStartingWithAByteOrderMarkSurviveASaveAndReload)
{
    // A U+FEFF at the start of a text must not be stripped on save or reload, even for a name that
    // is only the mark.
    const QString mark = QStringLiteral("\uFEFF");
    test::TemporaryFolder folder;
    const QString path = folder.file("defaults.json");
    const TextDictionary byApp{{mark + QStringLiteral("firefox"), mark + QStringLiteral("prompt")}};
    QList<CustomMode> modes;
    {
        FileDefaultsStore store(path);
        AppSettings settings(store, false);
        settings.setModeByApp(byApp);
        settings.setMicrophoneUID(mark + QStringLiteral("mic"));
        // addCustomMode returns the new blank mode, and updateCustomMode uses its id to set the
        // texts.
        const CustomMode added = *settings.addCustomMode();
        settings.updateCustomMode(
            CustomMode{added.id, mark + QStringLiteral("Письмо"), mark + QStringLiteral("Сделай письмо")});
        const CustomMode ascii = *settings.addCustomMode();
        settings.updateCustomMode(CustomMode{ascii.id, mark, mark + QStringLiteral("Plain")});
        modes = settings.customModes();
    }
    FileDefaultsStore store(path);
    AppSettings reloaded(store, false);
    EXPECT_EQ(reloaded.modeByApp(), byApp);
    EXPECT_EQ(reloaded.microphoneUID(), mark + QStringLiteral("mic"));
    EXPECT_EQ(reloaded.customModes(), modes);
    // Checks the name directly, since the list comparison would pass if the mark were stripped
    // before both lists were taken.
    EXPECT_TRUE(reloaded.customModes().value(0).name.startsWith(mark));
}

// Each setter stores its value even when it equals the current one, but a change signal fires only
// on a real change.
TEST(AppSettings, EveryAssignmentWritesButOnlyAChangeIsSignalled)
{
    RecordingDefaultsStore store;
    AppSettings settings(store, false);
    QSignalSpy modeChanged(&settings, &AppSettings::modeChanged);
    QSignalSpy mouseChanged(&settings, &AppSettings::mouseButtonChanged);
    QSignalSpy recordChanged(&settings, &AppSettings::recordHotKeyChanged);
    // Drops the microphone write from construction so only the setters' writes are recorded.
    store.forgetWrites();

    settings.setMode(ModeChoice::defaultMode());
    settings.setMouseButton(std::nullopt);
    settings.setRecordHotKey(settings.recordHotKey());
    // Clearing the mouse button is recorded as a write of no value, and the hot key is stored as
    // its JSON data.
    EXPECT_EQ(store.writes(), (QList<RecordingDefaultsStore::Write>{
                                  {key(DefaultsKey::processingMode), QStringLiteral("asIs")},
                                  {key(DefaultsKey::mouseButton), std::nullopt},
                                  {key(DefaultsKey::recordHotKey), HotKey::defaultDictation(false).toJsonData()},
                              }));
    EXPECT_EQ(modeChanged.count() + mouseChanged.count() + recordChanged.count(), 0);

    settings.setMode(ModeChoice::builtIn(ProcessingMode::postirony));
    settings.setMouseButton(4);
    EXPECT_EQ(store.integer(key(DefaultsKey::mouseButton)), 4);
    EXPECT_EQ(store.text(key(DefaultsKey::processingMode)), QStringLiteral("postirony"));
    EXPECT_EQ(modeChanged.count(), 1);
    EXPECT_EQ(mouseChanged.count(), 1);
}

TEST(AppSettings, ModeForApp)
{
    const CustomMode existing = mode("Есть");
    const QUuid deletedID = QUuid::createUuid();
    const ModeChoice existingChoice = ModeChoice::custom(existing.id);
    const ModeChoice cleanup = ModeChoice::builtIn(ProcessingMode::cleanup);
    const ModeChoice prompt = ModeChoice::builtIn(ProcessingMode::prompt);
    struct Case {
        const char *name;
        ModeChoice global;
        std::optional<QString> app;
        ModeChoice expected;
    };
    // An application's own entry wins if it parses as a choice. A missing or unparsable entry
    // falls back to the global mode. A result naming a custom mode that no longer exists becomes
    // asIs, whether it came from the entry or from the global mode. Application ids match
    // case-sensitively.
    const Case cases[] = {
        {"no application: the global mode", cleanup, std::nullopt, cleanup},
        {"an application without entry: the global mode", cleanup, QStringLiteral("gedit"), cleanup},
        {"the application's own entry", cleanup, QStringLiteral("firefox"), prompt},
        {"an unparsable entry: the global mode", cleanup, QStringLiteral("kate"), cleanup},
        {"an entry naming a deleted custom mode: asIs, not the global mode", cleanup, QStringLiteral("konsole"),
         ModeChoice::defaultMode()},
        {"an entry naming an existing custom mode", cleanup, QStringLiteral("thunderbird"), existingChoice},
        {"a global mode naming a deleted custom mode", ModeChoice::custom(deletedID), std::nullopt,
         ModeChoice::defaultMode()},
        {"an unparsable entry falls back to a deleted global mode", ModeChoice::custom(deletedID),
         QStringLiteral("kate"), ModeChoice::defaultMode()},
        {"an application identifier is matched exactly", cleanup, QStringLiteral("Firefox"), cleanup},
    };
    RecordingDefaultsStore store;
    AppSettings settings(store, false);
    settings.setCustomModes({existing});
    // kate's "Prompt" is unparsable because raw values are case-sensitive, and konsole's entry
    // names a mode that was never added.
    settings.setModeByApp({
        {"firefox", "prompt"},
        {"kate", "Prompt"},
        {"konsole", ModeChoice::custom(deletedID).id()},
        {"thunderbird", existingChoice.id()},
    });
    // One settings object serves all cases; only the global mode changes between them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.setMode(c.global);
        EXPECT_EQ(settings.modeForApp(c.app), c.expected);
    }
}

// With an application, both the global mode and that application's entry change. With none, only
// the global mode is written and the mapping stays as it was.
TEST(AppSettings, SettingTheModeForAnApplicationAlsoSetsTheGlobalMode)
{
    RecordingDefaultsStore store;
    AppSettings settings(store, false);
    const ModeChoice prompt = ModeChoice::builtIn(ProcessingMode::prompt);

    settings.setModeForApp(prompt, QStringLiteral("org.mozilla.firefox"));
    EXPECT_EQ(settings.mode(), prompt);
    EXPECT_EQ(settings.modeByApp(), (TextDictionary{{"org.mozilla.firefox", "prompt"}}));
    EXPECT_EQ(store.textDictionary(key(DefaultsKey::modeByApp)), settings.modeByApp());

    store.forgetWrites();
    settings.setModeForApp(ModeChoice::builtIn(ProcessingMode::cleanup), std::nullopt);
    EXPECT_EQ(settings.mode(), ModeChoice::builtIn(ProcessingMode::cleanup));
    EXPECT_EQ(settings.modeByApp(), (TextDictionary{{"org.mozilla.firefox", "prompt"}}));
    EXPECT_EQ(store.writtenKeys(), QStringList{key(DefaultsKey::processingMode)});
}

// addCustomMode appends a mode with empty texts while fewer than five exist. At five it returns
// nothing and writes nothing.
TEST(AppSettings, AddsAtMostFiveCustomModes)
{
    RecordingDefaultsStore store;
    AppSettings settings(store, false);
    settings.setCustomModes({mode("1"), mode("2"), mode("3"), mode("4")});

    const std::optional<CustomMode> fifth = settings.addCustomMode();
    ASSERT_TRUE(fifth);
    EXPECT_TRUE(fifth->name.isEmpty());
    EXPECT_TRUE(fifth->instruction.isEmpty());
    EXPECT_EQ(settings.customModes().size(), 5);
    EXPECT_EQ(settings.customModes().last(), *fifth);

    store.forgetWrites();
    EXPECT_EQ(settings.addCustomMode(), std::nullopt);
    EXPECT_EQ(settings.customModes().size(), 5);
    EXPECT_TRUE(store.writes().isEmpty());

    // A longer stored list is loaded whole; assigning applies no limit either.
    settings.setCustomModes({mode("1"), mode("2"), mode("3"), mode("4"), mode("5"), mode("6")});
    // The six modes stored through setCustomModes are all read back by a new AppSettings.
    EXPECT_EQ(AppSettings(store, false).customModes().size(), 6);
}

// updateCustomMode cuts a name to 24 user-perceived characters and an instruction to 1000 code
// points, without trimming. For names, a joined emoji family, a letter with its combining marks
// and a flag each count once, so 13 thumbs-and-flag pairs (26 characters) keep 12. For
// instructions, 1001 clefs (2002 UTF-16 units) keep 1000, and after 999 letters only the base e of
// the accented letter fits.
TEST(AppSettings, UpdatingACustomModeAppliesTheLimits)
{
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    const QString accented = QStringLiteral("e\u0301\u0323");
    const QString thumbsThenFlag = QStringLiteral("👍🇷🇺");
    const QString clef = QStringLiteral("𝄞"); // one scalar, two UTF-16 units
    struct Case {
        const char *name;
        QString givenName;
        QString expectedName;
        QString givenInstruction;
        QString expectedInstruction;
    };
    const Case cases[] = {
        {"short texts stay whole", QStringLiteral("  Письмо  "), QStringLiteral("  Письмо  "), QStringLiteral(" \n"),
         QStringLiteral(" \n")},
        {"30 letters keep the first 24", QString(30, u'я'), QString(24, u'я'), QString(1001, u'a'),
         QString(1000, u'a')},
        {"emoji families count once each", family.repeated(30), family.repeated(24), clef.repeated(1001),
         clef.repeated(1000)},
        {"letters with combining marks count once", accented.repeated(25), accented.repeated(24),
         QString(999, u'a') + accented, QString(999, u'a') + QStringLiteral("e")},
        {"a flag after an emoji stays whole", thumbsThenFlag.repeated(13), thumbsThenFlag.repeated(12),
         QString(999, u'a') + clef + u'b', QString(999, u'a') + clef},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDefaultsStore store;
        AppSettings settings(store, false);
        const CustomMode stored = *settings.addCustomMode();
        settings.updateCustomMode(CustomMode{stored.id, c.givenName, c.givenInstruction});
        EXPECT_EQ(settings.customModes(), (QList<CustomMode>{{stored.id, c.expectedName, c.expectedInstruction}}));
        // The stored bytes must match the cut list, so the cut is saved as well as held in memory.
        EXPECT_EQ(store.data(key(DefaultsKey::customModes)), modesData(settings.customModes()));
    }
}

// An id that is not in the list changes nothing and stores nothing.
TEST(AppSettings, UpdatingAnUnknownCustomModeWritesNothing)
{
    RecordingDefaultsStore store;
    AppSettings settings(store, false);
    settings.setCustomModes({mode("A")});
    store.forgetWrites();
    settings.updateCustomMode(mode("B"));
    EXPECT_EQ(namesOf(settings.customModes()), QStringList{"A"});
    EXPECT_TRUE(store.writes().isEmpty());
}

// Offsets and destination both count positions in the list before the move, as a list view's move
// does. For example, {0, 2} to 4 takes A and C and puts them after D, giving B D A C, while {1} to
// 1 or 2 leaves the order as it was.
TEST(AppSettings, MovesCustomModesLikeAListView)
{
    struct Case {
        std::set<qsizetype> offsets;
        qsizetype destination;
        QStringList expected;
    };
    const Case cases[] = {
        {{0, 2}, 4, {"B", "D", "A", "C"}}, {{3}, 0, {"D", "A", "B", "C"}},
        {{0}, 3, {"B", "C", "A", "D"}},    {{1}, 1, {"A", "B", "C", "D"}},
        {{1}, 2, {"A", "B", "C", "D"}},    {{0, 1, 2, 3}, 2, {"A", "B", "C", "D"}},
        {{1, 3}, 0, {"B", "D", "A", "C"}}, {{}, 2, {"A", "B", "C", "D"}},
        {{2, 9}, 0, {"C", "A", "B", "D"}}, // an offset outside the list is ignored
    };
    for (const Case &c : cases) {
        RecordingDefaultsStore store;
        AppSettings settings(store, false);
        settings.setCustomModes({mode("A"), mode("B"), mode("C"), mode("D")});
        store.forgetWrites();
        settings.moveCustomModes(c.offsets, c.destination);
        EXPECT_EQ(namesOf(settings.customModes()), c.expected) << "destination " << c.destination;
        // The list is written even when its order does not change.
        EXPECT_EQ(store.writtenKeys(), QStringList{key(DefaultsKey::customModes)});
    }
}

// Deleting a mode removes it from the list, turns every per-application entry naming it into asIs,
// and resets a global mode naming it to asIs, writing those three keys in this order.
TEST(AppSettings, DeletingACustomModeRemovesEveryReferenceToIt)
{
    RecordingDefaultsStore store;
    const CustomMode doomed = mode("Удаляемый");
    const CustomMode kept = mode("Остаётся");
    const QString doomedID = ModeChoice::custom(doomed.id).id();
    {
        AppSettings settings(store, false);
        settings.setCustomModes({doomed, kept});
        settings.setModeByApp({{"firefox", doomedID},
                               {"kate", doomedID},
                               {"konsole", ModeChoice::custom(kept.id).id()},
                               {"gedit", "cleanup"}});
        settings.setMode(ModeChoice::custom(doomed.id));
        QSignalSpy customModesChanged(&settings, &AppSettings::customModesChanged);
        QSignalSpy modeByAppChanged(&settings, &AppSettings::modeByAppChanged);
        QSignalSpy modeChanged(&settings, &AppSettings::modeChanged);
        store.forgetWrites();

        settings.deleteCustomMode(doomed.id);
        EXPECT_EQ(store.writtenKeys(), (QStringList{key(DefaultsKey::customModes), key(DefaultsKey::modeByApp),
                                                    key(DefaultsKey::processingMode)}));
        EXPECT_EQ(customModesChanged.count() + modeByAppChanged.count() + modeChanged.count(), 3);
    }

    // A fresh object reads the changes back from the store, with the entries that named other
    // modes untouched.
    AppSettings reread(store, false);
    EXPECT_EQ(reread.customModes(), QList<CustomMode>{kept});
    EXPECT_EQ(reread.modeByApp(), (TextDictionary{{"firefox", "asIs"},
                                                  {"kate", "asIs"},
                                                  {"konsole", ModeChoice::custom(kept.id).id()},
                                                  {"gedit", "cleanup"}}));
    EXPECT_EQ(reread.mode(), ModeChoice::builtIn(ProcessingMode::asIs));

    // Deleting a mode nobody has still rewrites the two lists, but leaves another global mode alone.
    reread.setMode(ModeChoice::custom(kept.id));
    store.forgetWrites();
    // An unknown id still writes the list and the mapping, but the global mode is not written when
    // it names another mode.
    reread.deleteCustomMode(QUuid::createUuid());
    EXPECT_EQ(store.writtenKeys(), (QStringList{key(DefaultsKey::customModes), key(DefaultsKey::modeByApp)}));
    EXPECT_EQ(reread.mode(), ModeChoice::custom(kept.id));
}
