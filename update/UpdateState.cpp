/*
 * Converts the update state to JSON text and back, and keeps it in one file. loadState() and
 * saveState() each hold stateLock() for their own file access, while the conversions take no lock
 * and touch no file. A caller that loads, changes and saves must hold stateLock() across all three
 * steps, or a save from another thread in between is lost.
 */
#include "update/UpdateState.h"

#include "content/AppFolders.h"
#include "content/SafeJson.h"

namespace marvikostrel {

namespace {

const juce::Identifier kEnabled("enabled");
const juce::Identifier kNextCheck("nextCheck");
const juce::Identifier kLatest("latest");

}  // namespace

juce::CriticalSection& stateLock() {
    // Being recursive, it lets a caller that already holds it call loadState() or saveState()
    // without deadlock.
    static juce::CriticalSection lock;  // juce::CriticalSection is recursive
    return lock;
}

juce::File stateFile() { return appfolders::updateStateFile(); }

State stateFromValue(const juce::var& value) {
    State state;
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return state;
    const auto& enabled = object->getProperty(kEnabled);
    if (enabled.isBool())
        state.enabled = static_cast<bool>(enabled);
    const auto& next = object->getProperty(kNextCheck);
    // A number held as a double fails both tests, even a whole one, and leaves nextCheck at 0.
    if (next.isInt() || next.isInt64()) {
        const auto number = static_cast<juce::int64>(next);
        if (number >= 0 && number <= kMaxNextCheck)
            state.nextCheck = number;
    }
    if (object->hasProperty(kLatest))
        state.latest = object->getProperty(kLatest);
    return state;
}

State stateFromJson(const void* utf8, size_t size) {
    const auto parsed = safejson::parse(utf8, size);
    return parsed.ok() ? stateFromValue(parsed.value) : State{};
}

State loadState() {
    const juce::ScopedLock held(stateLock());
    const auto file = stateFile();
    if (!file.existsAsFile())
        return {};
    const auto parsed = safejson::parseFile(file);
    return parsed.ok() ? stateFromValue(parsed.value) : State{};
}

juce::String stateToJson(const State& state) {
    auto* object = new juce::DynamicObject();
    // Owns the object and frees it on return; the order of the calls below sets the member order.
    const juce::var root(object);
    object->setProperty(kEnabled, state.enabled);
    object->setProperty(kNextCheck, state.nextCheck);
    object->setProperty(kLatest, state.latest);
    return safejson::toJson(root, false);
}

void saveState(const State& state) {
    const juce::ScopedLock held(stateLock());
    const auto file = stateFile();
    if (!file.getParentDirectory().createDirectory())
        return;
    const auto text = stateToJson(state);
    // JUCE writes a temporary file and then swaps it in, so a failed write leaves the old state
    // readable.
    file.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

}  // namespace marvikostrel
