#pragma once
// The check for a newer version of the product.
//
// The version feed is a small JSON object on the maker's web site that maps
// product ids to version texts ({"tavo-drums": "1.0.0", ...}). An UpdateCheck
// asks it at most as often as the schedule in "Update Check.json" allows
// (UpdateState.h): start() decides, and when a fetch is due it runs one on a
// worker thread (Fetcher). The worker saves a result to the state file and hands
// it over through juce::AsyncUpdater; report() then runs on the message thread
// and calls onNewVersion once for each newer version it sees.
//
// The feed is outside input: only status 200 is read, a body above 64 KiB or
// shorter than its announced length is dropped whole, the JSON goes through
// safejson, and only properties whose name is 1 to 64 characters of a-z, 0-9 and
// "-" and whose value is a version text are kept. Nothing from the feed is ever
// opened: the download page is the built-in site address plus the product id.
//
// Destroying the checker cancels a request in progress (a connect or read returns
// at once), waits for the worker (at most 6 s) and then cancels the async update,
// so no callback reaches a destroyed checker and nothing is reported after it.
//
// Environment: MARVIKOSTREL_UPDATE_URL (set and not empty) replaces the built-in
// feed address; MARVIKOSTREL_NO_UPDATE_CHECK (set and not empty) turns the check
// off at start. Both are read each time they are needed.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace marvikostrel {

// The product as the feed knows it, the same in both programs.
inline constexpr const char* kProductId = "tavo-drums";
inline constexpr const char* kCurrentVersion = "0.9.0";

// The maker's web site (the main menu's link to it).
juce::URL siteAddress();

// Feed limits: the largest body used, and the request's connection timeout and
// number of redirects followed.
inline constexpr int kMaxFeedBytes = 65536;
inline constexpr int kConnectionTimeoutMs = 5000;
inline constexpr int kMaxRedirects = 3;

// The schedule: after a start the next fetch waits an hour (so a failed fetch is
// not repeated sooner), after a success a day.
inline constexpr juce::int64 kRetryDelayMs = 3600000;
inline constexpr juce::int64 kSuccessDelayMs = 86400000;

// How long destruction waits for the worker thread.
inline constexpr int kStopWaitMs = 6000;

inline constexpr const char* kUpdateUrlVariable = "MARVIKOSTREL_UPDATE_URL";
inline constexpr const char* kNoUpdateCheckVariable = "MARVIKOSTREL_NO_UPDATE_CHECK";

// The feed address: MARVIKOSTREL_UPDATE_URL when set and not empty, else the
// built-in one on the maker's site.
juce::URL feedAddress();

// The feed result in a body: the kept properties (see above) in their order, or
// void when none is kept or the body is not usable (empty, above kMaxFeedBytes,
// starting with a zero byte, not a JSON object). The text ends at a zero byte.
juce::var parseFeed(const void* data, size_t size);

class UpdateCheck : public juce::AsyncUpdater {
public:
    class Fetcher;

    // Stores the two texts; starts nothing.
    UpdateCheck(juce::String productId, juce::String currentVersion);
    ~UpdateCheck() override;

    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // The scheduled start (message thread). Does nothing when
    // MARVIKOSTREL_NO_UPDATE_CHECK is set and not empty, or when the check is
    // off (no fetch, no callback, no report). Otherwise, under the state lock:
    // when a fetch is due (now at or past "nextCheck", or "nextCheck" more than a
    // day ahead, as after a clock once set ahead), "nextCheck" becomes now plus an
    // hour, the state is saved and a Fetcher starts. Then onNewVersion becomes
    // `callback` and the stored result is reported, so a newer version found
    // earlier is shown at once, also without a network. Returns whether a fetch
    // was started.
    bool start(std::function<void(const juce::String&)> callback);

    // Compares the product's version in `latest` with the running one and calls
    // onNewVersion once per newer version (message thread). A void or malformed
    // `latest` does nothing; nothing is remembered while onNewVersion is empty.
    void report(const juce::var& latest);

    // Reports a copy of `pending` (which is not cleared).
    void handleAsyncUpdate() override;

    // The product's download page on the maker's site.
    juce::URL downloadPage() const;

    // Opens downloadPage() in the default web browser (through openPage).
    void openDownloadPage() const;

    // Whether the user wants the check (from the state file, under its lock).
    static bool isEnabled();

    // The menu switch: turns the check off when it is on, and on when it is off;
    // switching it on clears "nextCheck", so the next start fetches at once.
    // The caller then starts the check again. Returns the new setting.
    static bool toggleEnabled();

    // Opens a page in the default web browser. Tests replace it so that nothing
    // is ever launched.
    static std::function<void(const juce::URL&)>& openPage();

    juce::String productId;
    juce::String currentVersion;
    std::function<void(const juce::String&)> onNewVersion;
    juce::String lastReported;
    std::unique_ptr<Fetcher> fetcher;
    juce::CriticalSection lock;  // guards pending
    juce::var pending;
    // Milliseconds since 1970-01-01 00:00 UTC; set before start() (tests inject
    // their own) and not changed while a Fetcher runs.
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };
};

// The worker thread of one fetch ("Marvik Ostrel update check"): asks the feed
// once and ends. Destroying it asks the thread to exit, cancels the request in
// progress and waits at most kStopWaitMs for the thread to end.
class UpdateCheck::Fetcher : public juce::Thread {
public:
    explicit Fetcher(UpdateCheck& owner);
    ~Fetcher() override;

    void run() override;

    UpdateCheck* owner;
    juce::CriticalSection streamLock;  // guards activeStream
    juce::WebInputStream* activeStream = nullptr;
};

}  // namespace marvikostrel
