#pragma once
// The sync engine: keeps the 36 parameters and the amplifier's current sound in step, both ways.
//
// A parameter change only raises the slot's dirty flag (any thread, lock-free). A 10 ms timer on
// the message thread (service) turns raised flags into write requests, applies the values that
// arrived from the amplifier to the parameters, starts reads and completes operations. The link
// thread reports the amplifier's own changes (ampFrame) and runs every request's builder and reply
// handler; those only touch atomics, queue updates under `lock` and submit further requests.
// Operations of many steps run on one worker thread that talks to the link synchronously (call).
//
// Threads, by function:
//   message thread   constructor, destructor, start, service and everything it calls, restoreProject,
//                    savedState, startOperation, push, applyFromAmp, submitEdits, settingWrite
//   link thread      linkStateChanged, ampFrame, postTypes, request builders and reply handlers
//   worker thread    call, readTone, an operation's work
//   any thread       parameterValueChanged, requestReadAll, storeSound, the observable atomics

#include "sync/IdleWatch.h"
#include "sync/StoredSound.h"
#include "thr/Answers.h"
#include "thr/BackupFile.h"
#include "thr/Slots.h"
#include "thr/ThrLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class AmpSync : public thr::ThrLink::Listener,
                public juce::AudioProcessorParameter::Listener,
                public juce::Timer,
                private juce::AsyncUpdater
{
public:
    static constexpr int numSlots = ambyc::numSlots;
    using Completion = std::function<void (juce::Result const&)>;
    using Builder = std::function<thr::FrameList (int counter)>;

    AmpSync (juce::AudioProcessorValueTreeState& parameters, std::unique_ptr<thr::ThrPort> port);
    ~AmpSync() override;

    /** Starts the link thread (unless it runs) and the 10 ms timer (message thread). */
    void start();

    /** Starts them on the message thread's next turn (any thread). An instance that a host makes
        only to scan it, or a build step only to describe it, is gone before then: it never opens
        the amplifier's port or takes the claim. */
    void startSoon();

    /** Whether anything waits for the tick: an edit, a value or report from the amplifier, a read
        or a project to apply, an operation (any thread, lock-free). While nothing does for a
        while, the tick sleeps and a watch wakes it (IdleWatch). */
    bool hasWork() const noexcept;

    /** Ticks without work after which the tick sleeps. */
    static constexpr int ticksBeforeSleep = 50;

    //==============================================================================
    // Records

    /** One value from the amplifier, queued by the link thread for the next tick. */
    struct ReadJob;
    struct Update
    {
        enum Kind : int { Value = 0, ReadDone = 1, ReadFailed = 2 };

        int kind = Value;
        int slot = 0;
        double value = 0.0;   // plain amplifier value
        int count = -1;       // the slot's writeCount the value answers; -1 when not asked for
        int generation = 0;
        std::shared_ptr<const ReadJob> job;   // ReadDone and ReadFailed only
        int since = -1;       // a knob report: the slot's writeCount when it arrived (an edit
                              // written after it is newer than the report)
    };

    /** A value to apply to a parameter. */
    struct AmpValue
    {
        int slot = 0;
        float normalised = 0.0f;
        float plain = 0.0f;
    };

    /** One prepared setting write. */
    struct SettingWrite
    {
        AmpSetting setting;
        float value = 0.0f;   // Bool: 0 or 1; Enum: the index
        Builder build;
    };

    /** What a running operation shows. */
    struct Progress
    {
        juce::String text;
        float fraction = 0.0f;
    };

    /** An operation's outcome, waiting for the tick. */
    struct Finished
    {
        juce::Result result = juce::Result::ok();
        Completion afterWork;
        Completion onDone;
        juce::String label;
    };

    /** The state of one full read, shared by its requests and its ReadDone update. */
    struct ReadJob
    {
        int generation = 0;
        std::array<int, numSlots> counts {};
        std::array<unsigned, 4> types {};              // 0x10C, 0x10E, 0x111, 0x114
        int typesReceived = 0;
        int typeWriteCount = 0;
        std::atomic<int> pending { 0 };
        std::atomic<bool> failed { false };
        std::atomic<bool> started { false };
        std::atomic<bool> incomplete { false };   // a question was refused or its answer undecodable
        bool presetFresh = false;
        int preset = 0;
        juce::String failure;   // a type question refused or answered wrongly: why the read failed
        std::array<std::optional<double>, numSlots> values;
    };

    /** Settings given to the link of every engine made from now on (message thread). Tests and
        the demo use them to shorten the link's intervals or to claim the amplifier under another
        name; the product keeps the defaults. */
    struct LinkSettings
    {
        int answerTimeoutMs = 500;
        int readyGraceMs = 100;
        int retryIntervalMs = 3000;
        int presenceIntervalMs = 1000;
        juce::String lockName { "DORN_AmbyControl" };
        juce::File logFile;
    };
    static LinkSettings& linkSettings();

    /** The diagnostic log a user switches on with the environment variable AMBY_CONTROL_LOG: the
        file it names (relative to the home folder, or from ~), or none when it is unset or
        empty. The product's only switch; it changes nothing but where the link writes its log. */
    static juce::File logFileFrom (juce::String const& value);

    //==============================================================================
    // The processor's side

    /** What the processor writes into a saved chunk. */
    struct SavedState
    {
        bool ampSynced = false;
        juce::String soundName;
    };
    SavedState savedState() const;

    /** Takes a loaded project state: the parameter values, whether they hold the amplifier's sound,
        and that sound's name. The next tick sends it to the amplifier or reads the amplifier. */
    void restoreProject (juce::ValueTree const& tree, bool ampSynced, juce::String const& soundName);

    //==============================================================================
    // The engine

    /** The timer tick (message thread). */
    void service();

    /** Turns raised dirty flags into writes (message thread). */
    void submitEdits();

    /** The write of a setting slot under the types the parameters select; none when the slot has
        no setting under them (message thread). */
    std::optional<SettingWrite> settingWrite (int slot) const;

    /** Sets parameters to values from the amplifier, then remembers them in valueCache (message thread). */
    void applyFromAmp (std::vector<AmpValue> const& values);

    /** Told of the values applyFromAmp has just applied (message thread); the undo history hears
        the amplifier's own changes here. */
    std::function<void (std::vector<AmpValue> const&)> onAmpApplied;

    /** Told that a file is about to be opened into the parameters (message thread). */
    std::function<void()> onWholeSound;

    /** Sets `modified`: whether the sound or its name differs from the stored sound (message
        thread; the tick calls it, and a rename, which wakes no tick). */
    void computeModified();

    /** Full reads of the amplifier applied so far (message thread writes). */
    std::atomic<int> fullReads { 0 };

    /** Queues a full read of the amplifier (any thread); merged into a read queued and not started. */
    void requestReadAll (bool withNames);

    /** Records a unit type the amplifier reported and queues the type slot's value (link thread). */
    void postTypes (unsigned unit, unsigned type, ReadJob const* job, int generation);

    /** Replaces the stored sound of the selected preset (message or worker thread). */
    void storeSound (int preset, std::array<unsigned, 4> const& types,
                     std::array<std::optional<double>, numSlots> const& values);

    /** Reads the amplifier's current sound as a tone description (worker thread only). */
    juce::Result readTone (juce::var& tone);

    //==============================================================================
    // Operations

    /** Whether an operation runs or still settles: the commands the editor starts are refused then
        (message thread). */
    bool operationInProgress() const noexcept { return busy || settleCallback != nullptr; }

    /** Starts an operation on the worker; false when another one runs (message thread). */
    bool startOperation (std::function<juce::Result()> work, Completion afterWork, Completion onDone,
                         juce::String const& label);

    /** One synchronous request with a 5 s limit (worker thread only); it ends at once, not
        connected, when the engine closes. */
    thr::ThrLink::Reply call (Builder build, thr::ThrLink::Expect expect);

    /** The failure text of a reply. */
    static juce::Result failure (juce::String const& what, thr::ThrLink::Reply const& reply);

    /** Completes a settling operation (message thread). */
    void finishSettling (juce::Result const& result);

    /** Sends the sound the parameters hold to the amplifier (message thread). */
    void push();

    //==============================================================================
    // Presets, preset files, backup and restore, system settings
    // (AmpSyncPresets.cpp, AmpSyncPresetFile.cpp, AmpSyncBackup.cpp, AmpSyncSystem.cpp)

    /** Recalls the selected preset again, discarding the edits made since (message thread). */
    void reloadPreset();

    /** Stores the current sound under name in user preset index + 1 (index 0..4). onDone is called
        once; not at all when another operation runs (message thread). */
    void saveToAmp (int index, juce::String const& name, Completion onDone);

    /** Stores a sound under name in user preset index + 1 (index 0..4): the tone is written to the
        amplifier, each value read back, then stored as saveToAmp stores the current sound. The
        amplifier is left on that preset with that sound. onDone is called once; not at all when
        another operation runs (message thread). */
    void saveSoundToAmp (int index, juce::String const& name, juce::var const& tone, Completion onDone);

    /** Stores the amplifier's current sound under name in user preset 1..5: settings dump, rename,
        upload, name read back (worker thread only). */
    juce::Result uploadCurrent (int preset, juce::String const& name);

    /** Writes a tone's types and settings to the amplifier, reading each back (worker thread only). */
    juce::Result writeTone (juce::var const& tone);

    /** Writes the amplifier's current sound to a .thrl6p file under name. onDone is called once;
        not at all when another operation runs (message thread). */
    void savePresetFile (juce::File const& file, juce::String const& name, Completion onDone);

    /** A sound read from the amplifier and the name of the preset it belonged to then. */
    struct NamedSound
    {
        juce::String name;
        juce::var tone;
    };
    using SoundCompletion = std::function<void (juce::Result const&, NamedSound const&)>;

    /** Takes the current preset's name and starts reading the amplifier's current sound at once,
        so that the two belong together; onRead gets both once the read has ended (the tone is void
        on failure). False, and onRead never called, when another operation runs (message thread). */
    bool readCurrentSound (SoundCompletion onRead);

    /** Opens a .thrl6p file into the parameters, which the next tick sends to the amplifier; the
        failure's text is what the user is shown, and a failure changes nothing (message thread). */
    juce::Result openPresetFile (juce::File const& file);

    /** Writes the five user presets to a .thrl6a file; false (and onDone never called) when
        another operation runs (message thread). */
    bool backUp (juce::File const& file, Completion onDone);

    /** What is done with the five presets read from the amplifier, on the worker (a file written,
        a group of the sound library made); its failure is the operation's. */
    using PresetsKeeper = std::function<juce::Result (std::vector<thr::SetlistPreset> const&)>;

    /** Reads the five user presets, as a backup does, and hands them to keep; false (and onDone
        never called) when another operation runs (message thread). */
    bool readPresets (PresetsKeeper keep, Completion onDone);

    /** Checks a .thrl6a file completely, then writes its five presets into the amplifier; false
        (and onDone never called) when another operation runs (message thread). */
    bool restore (juce::File const& file, Completion onDone);

    /** Restores five presets given as they are, as a backup's are restored: the count and every
        name and tone are checked before anything reaches the amplifier; false (and onDone never
        called) when another operation runs (message thread). */
    bool restorePresets (std::vector<thr::SetlistPreset> presets, Completion onDone);

    /** The system ids readSystem asks, in order. */
    static std::vector<uint32_t> const& systemCodes();

    /** The systemValues key of the guitar-input status (not a system id). */
    static constexpr uint32_t guitarInputKey = 0x80000147u;

    /** Asks every system value, the guitar input and the transmitter; answers land in
        systemValues and transmitter (message thread; returns at once). */
    void readSystem();

    /** Writes one system setting (ids 2, 3, 4, 7, 8, 9, 13, 14, 15, 17) and reads it back; nothing
        while an operation runs (message thread; returns at once). */
    void setSystem (unsigned id, double value);

    std::map<uint32_t, double> systemValues;                 // lock
    std::optional<thr::TransmitterInfo> transmitter;         // lock

    //==============================================================================
    // Observable state

    bool isConnected() const noexcept { return link->state.load() == thr::ThrLink::State::Connected; }
    thr::ThrLink& getLink() noexcept { return *link; }

    /** Where the parameters live. */
    juce::AudioProcessorValueTreeState& state;

    std::array<juce::RangedAudioParameter*, numSlots> slotParameters {};
    std::array<int, numSlots> slotOfIndex {};

    std::array<std::atomic<float>, numSlots> lastSeen;
    std::array<std::atomic<bool>, numSlots> dirty;
    std::array<std::atomic<int>, numSlots> writeCount;
    std::array<std::atomic<int>, numSlots> writesInFlight;   // writes submitted and not yet answered

    /** How many changes the amplifier refused since the engine was made; the editor says so when
        it grows (any thread). */
    std::atomic<int> refusals { 0 };
    std::array<bool, numSlots> echoPending {};
    std::array<bool, numSlots> typePending {};
    std::atomic<int> typeWriteCount { 0 };
    int typeAckCount = 0;

    struct CachedValue
    {
        float normalised = -1.0f;
        float plain = 0.0f;
    };
    std::array<CachedValue, numSlots> valueCache {};

    std::array<std::atomic<uint32_t>, 4> ampTypes;
    std::atomic<int> ampPreset { 0 };
    std::atomic<int> knownPreset { 0 };

    std::atomic<bool> ampSynced { false };
    std::atomic<bool> linkCameUp { false };
    std::atomic<bool> projectRestored { false };
    std::atomic<bool> readNamesRequested { false };
    std::atomic<bool> readRequested { false };
    std::atomic<bool> restoring { false };
    std::atomic<bool> readInFlight { false };
    /** A read left slots unread (a question refused, an answer undecodable) or failed: it is tried
        again after a pause that grows from 0.5 to 8 seconds while it keeps happening. */
    std::atomic<bool> readRetryPending { false };
    bool pushRetry = false;              // message thread: the retry sends the sound, not a read
    double readRetryAt = 0.0;            // message thread
    int readRetryMs = 0;                 // message thread
    std::atomic<int> queuedReadGeneration { -1 };   // the generation of the read readInFlight stands for
    std::atomic<bool> readNames { false };
    std::atomic<int> generation { 0 };
    std::atomic<bool> presetFresh { false };
    std::atomic<bool> modified { false };
    std::atomic<bool> busy { false };
    std::atomic<bool> reportsDropped { false };   // the amplifier reported a change while busy
    std::atomic<bool> operationTalked { false };  // the running operation sent the amplifier a request
    std::atomic<bool> closing { false };

    mutable std::mutex lock;             // guards the members below marked "lock"
    StoredSound storedSound;             // lock
    std::optional<Finished> finished;    // lock
    std::optional<Progress> progress;    // lock
    std::vector<Update> updates;         // lock
    std::array<juce::String, 5> presetNames;   // lock
    juce::String currentPresetName;      // lock

    Completion settleCallback;           // message thread
    int settleLimitMs = 20000;           // message thread: the longest an operation settles
    double settleEndsAt = 0.0;           // message thread: when the settling ends at the latest

    /** The slots in the order edits are written: preset and the four types first. */
    static std::array<int, numSlots> const& writeOrder();

    // thr::ThrLink::Listener (link thread)
    void linkStateChanged (thr::ThrLink::State) override;
    void ampFrame (thr::Frame const&) override;

    // juce::AudioProcessorParameter::Listener (any thread; lock-free, allocation-free)
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

private:
    // juce::Timer (message thread)
    void timerCallback() override { service(); }

    // juce::AsyncUpdater (message thread): the first start, or the watch found work while the
    // tick slept.
    void handleAsyncUpdate() override;

    void storeInSlot (int index, juce::String const& name, juce::var const& tone, Completion onDone);
    bool restoreFrom (std::function<juce::Result (std::vector<thr::SetlistPreset>&)> take, Completion onDone);
    void drainUpdates();
    void queueUpdate (Update update);
    void noteRefusal();
    void retryLater (bool sendSound);
    void presetAnswered (std::shared_ptr<ReadJob> const& job, thr::ThrLink::Reply const& reply);
    void countAnswer (std::shared_ptr<ReadJob> const& job, thr::ThrLink::Status status);
    float plainOf (int slot) const;
    void submit (Builder build, thr::ThrLink::ReplyHandler onReply, uint64_t key);
    /** Raises a slot's write count and queues its write in one step (see countLock). */
    void submitCounted (size_t slot, int by, Builder build, thr::ThrLink::ReplyHandler onReply, uint64_t key);

    /** Held while a write count moves on together with its write entering the link's queue, and
        while a read takes the counts together with queueing its questions: the order of the
        queue and the order of the counts are the same (message and link threads). */
    std::mutex countLock;

    /** The request a worker waits for in call(): the destructor ends the wait at once. */
    struct CallBox
    {
        std::mutex lock;
        bool replied = false;
        thr::ThrLink::Reply reply;   // lock
        juce::WaitableEvent done;
    };
    std::shared_ptr<CallBox> callInFlight;   // lock

    std::atomic<bool> updatesPending { false };   // updates is not empty; changed under lock
    int quietTicks = 0;                           // message thread
    bool staleRead = false;                       // message thread: a read's outcome was dropped as stale
    std::thread worker;
    std::unique_ptr<IdleWatch> idleWatch;
    std::unique_ptr<thr::ThrLink> link;   // last: its thread calls into everything above

    JUCE_DECLARE_NON_COPYABLE (AmpSync)
};
