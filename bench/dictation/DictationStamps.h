#pragma once

#include <chrono>
#include <optional>

// The moments one dictation passes, each taken the first time it happens after clear(); main thread.
struct DictationStamps {
    using Moment = std::chrono::steady_clock::time_point;

    std::optional<Moment> starting;         // the controller's phase became starting
    std::optional<Moment> recording;        // ... and recording
    std::optional<Moment> microphoneOpened; // openMicrophone was called
    std::optional<Moment> firstChunk;       // the first audio chunk left the microphone
    std::optional<Moment> backendAudio;     // the first audio reached the backend
    std::optional<Moment> stopAsked;        // the session asked the microphone to stop
    std::optional<Moment> finishing;        // the controller's phase became finishing
    std::optional<Moment> audioEnded;       // the microphone's audio ended
    std::optional<Moment> endOfAudio;       // the backend saw the end of the audio
    std::optional<Moment> finishedSent;     // the backend sent its last message ("finished": true)
    std::optional<Moment> recognitionEnded; // the recognition's results ended at the client
    std::optional<Moment> insertCalled;     // the controller asked to insert the text
    std::optional<Moment> pastePosted;      // the paste keystroke was posted

    void clear() { *this = {}; }
    static void mark(std::optional<Moment> &moment)
    {
        if (!moment)
            moment = std::chrono::steady_clock::now();
    }
};

// Milliseconds from one moment to a later one.
inline double millisecondsBetween(DictationStamps::Moment from, DictationStamps::Moment to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}
