#include "update/UpdateCheck.h"

#include "content/SafeJson.h"
#include "update/UpdateState.h"
#include "update/Version.h"

#include <algorithm>
#include <cstring>

// The maker's web site: the feed is its "updates.json" and each product's
// download page its "<product id>.html". A setting of the build
// (update/CMakeLists.txt); the fallback serves builds made without it.
#ifndef MARVIKOSTREL_SITE_ADDRESS
#define MARVIKOSTREL_SITE_ADDRESS "https://www.marvikostrel.com/"
#endif

namespace marvikostrel {

namespace {

constexpr const char* kSiteAddress = MARVIKOSTREL_SITE_ADDRESS;
constexpr const char* kFeedPath = "updates.json";
constexpr int kMaxProductIdLength = 64;
constexpr int kHttpOk = 200;

bool isProductId(const juce::String& name) {
    const int length = name.length();
    return length >= 1 && length <= kMaxProductIdLength &&
           name.containsOnly("abcdefghijklmnopqrstuvwxyz0123456789-");
}

bool isVersion(const juce::var& value) {
    return value.isString() && parseVersion(value.toString().toStdString()).has_value();
}

// A fetch is due when its time has come, and also when it lies more than a day
// ahead: no successful fetch ever sets it that far, so a clock that was once set
// ahead cannot silence the check for good.
bool isDue(juce::int64 nextCheck, juce::int64 now) {
    return now >= nextCheck || nextCheck - now > kSuccessDelayMs;
}

}  // namespace

juce::URL siteAddress() { return juce::URL(kSiteAddress); }

juce::URL feedAddress() {
    const auto overridden = juce::SystemStats::getEnvironmentVariable(kUpdateUrlVariable, {});
    if (overridden.isNotEmpty())
        return juce::URL(overridden);
    return juce::URL(juce::String(kSiteAddress) + kFeedPath);
}

juce::var parseFeed(const void* data, size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(kMaxFeedBytes))
        return {};
    const auto* bytes = static_cast<const char*>(data);
    if (bytes[0] == 0)
        return {};
    const auto parsed = safejson::parse(bytes, ::strnlen(bytes, size));
    auto* object = parsed.ok() ? parsed.value.getDynamicObject() : nullptr;
    if (object == nullptr)
        return {};
    auto* kept = new juce::DynamicObject();
    const juce::var result(kept);
    for (const auto& property : object->getProperties())
        if (isProductId(property.name.toString()) && isVersion(property.value))
            kept->setProperty(property.name, property.value);
    if (kept->getProperties().isEmpty())
        return {};
    return result;
}

UpdateCheck::UpdateCheck(juce::String id, juce::String version)
    : productId(std::move(id)), currentVersion(std::move(version)) {}

UpdateCheck::~UpdateCheck() {
    // The worker first, so that it can trigger nothing after the cancel below.
    fetcher.reset();
    cancelPendingUpdate();
}

bool UpdateCheck::start(std::function<void(const juce::String&)> callback) {
    // A fetch of an earlier start ends first, outside the state lock, which its
    // worker may be waiting for.
    fetcher.reset();
    if (juce::SystemStats::getEnvironmentVariable(kNoUpdateCheckVariable, {}).isNotEmpty())
        return false;
    juce::var latest;
    bool started = false;
    {
        const juce::ScopedLock held(stateLock());
        auto state = loadState();
        if (!state.enabled)
            return false;
        const auto now = clock();
        if (isDue(state.nextCheck, now)) {
            // A failed fetch leaves this wait; a successful one sets a day.
            state.nextCheck = now + kRetryDelayMs;
            saveState(state);
            fetcher = std::make_unique<Fetcher>(*this);
            started = fetcher->startThread(juce::Thread::Priority::normal);
        }
        latest = state.latest;
    }
    onNewVersion = std::move(callback);
    report(latest);
    return started;
}

void UpdateCheck::report(const juce::var& latest) {
    auto* object = latest.getDynamicObject();
    if (object == nullptr || productId.isEmpty())
        return;
    const auto candidate = safejson::toText(object->getProperty(juce::Identifier(productId)));
    if (candidate == lastReported)
        return;
    const auto found = parseVersion(candidate.toStdString());
    const auto running = parseVersion(currentVersion.toStdString());
    if (!found || !running || !isNewer(*found, *running) || !onNewVersion)
        return;
    lastReported = candidate;
    onNewVersion(candidate);
}

void UpdateCheck::handleAsyncUpdate() {
    juce::var latest;
    {
        const juce::ScopedLock held(lock);
        latest = pending;
    }
    report(latest);
}

juce::URL UpdateCheck::downloadPage() const {
    return juce::URL(juce::String(kSiteAddress) + productId + ".html");
}

void UpdateCheck::openDownloadPage() const {
    if (auto& open = openPage())
        open(downloadPage());
}

bool UpdateCheck::isEnabled() {
    const juce::ScopedLock held(stateLock());
    return loadState().enabled;
}

bool UpdateCheck::toggleEnabled() {
    const juce::ScopedLock held(stateLock());
    const bool wasOn = isEnabled();
    auto state = loadState();
    state.enabled = !wasOn;
    if (!wasOn)
        state.nextCheck = 0;
    saveState(state);
    return state.enabled;
}

std::function<void(const juce::URL&)>& UpdateCheck::openPage() {
    static std::function<void(const juce::URL&)> open = [](const juce::URL& page) {
        page.launchInDefaultBrowser();
    };
    return open;
}

UpdateCheck::Fetcher::Fetcher(UpdateCheck& checker)
    : juce::Thread("Marvik Ostrel update check"), owner(&checker) {}

UpdateCheck::Fetcher::~Fetcher() {
    signalThreadShouldExit();
    {
        // Makes a connect or read in progress return at once.
        const juce::ScopedLock held(streamLock);
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    stopThread(kStopWaitMs);
}

namespace {

// Reads the body of a 200 response into `body`: at most kMaxFeedBytes + 1 bytes
// (so that an over-long body shows as one), nothing when the response announces
// more than kMaxFeedBytes. False when there is no usable body: no connection, a
// status other than 200, a body shorter than its announced length, a transfer
// that ended in an error, or an exit request.
bool readBody(juce::WebInputStream& stream, const juce::Thread& thread, juce::MemoryBlock& body) {
    if (!stream.connect(nullptr) || stream.getStatusCode() != kHttpOk)
        return false;
    const auto announced = stream.getTotalLength();  // -1 when the response has no length
    if (announced > kMaxFeedBytes)
        return false;
    char buffer[4096];
    constexpr size_t kLimit = static_cast<size_t>(kMaxFeedBytes) + 1;
    while (body.getSize() < kLimit && !thread.threadShouldExit()) {
        const auto wanted = std::min(sizeof(buffer), kLimit - body.getSize());
        const int got = stream.read(buffer, static_cast<int>(wanted));
        if (got <= 0)
            break;
        body.append(buffer, static_cast<size_t>(got));
    }
    if (thread.threadShouldExit())
        return false;
    if (body.getSize() >= kLimit)
        return true;  // dropped whole by parseFeed
    if (announced >= 0 && static_cast<juce::int64>(body.getSize()) < announced)
        return false;
    return !stream.isError();
}

}  // namespace

void UpdateCheck::Fetcher::run() {
    juce::WebInputStream stream(feedAddress(), false);
    stream.withConnectionTimeout(kConnectionTimeoutMs).withNumRedirectsToFollow(kMaxRedirects);
    {
        const juce::ScopedLock held(streamLock);
        if (threadShouldExit())
            return;
        activeStream = &stream;
    }
    juce::MemoryBlock body;
    const bool read = readBody(stream, *this, body);
    {
        const juce::ScopedLock held(streamLock);
        activeStream = nullptr;
    }
    if (!read)
        return;
    const auto result = parseFeed(body.getData(), body.getSize());
    if (result.isVoid() || threadShouldExit())
        return;
    {
        const juce::ScopedLock held(stateLock());
        auto state = loadState();
        state.nextCheck = owner->clock() + kSuccessDelayMs;
        state.latest = result;
        saveState(state);
    }
    {
        const juce::ScopedLock held(owner->lock);
        owner->pending = result;
        owner->triggerAsyncUpdate();
    }
}

}  // namespace marvikostrel
