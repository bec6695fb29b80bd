#include "content/UserBank.h"

#include "content/AppFolders.h"
#include "content/SafeJson.h"

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

juce::File UserBank::file() { return appfolders::userBankFile(); }

juce::String UserBank::cleanName(const juce::String& text) {
    const auto kept = text.trim().toUpperCase().retainCharacters(kNameCharacters);
    if (kept.isEmpty())
        return Kit::kInitName;
    return kept.substring(0, kMaxNameLength);
}

int UserBank::clampSlot(int slot) { return juce::jlimit(0, kNumSlots - 1, slot); }

namespace {

// An advisory lock (flock) on the bank's lock file, held for the life of the
// object. The kernel lets go of it when the process ends, however it ends, so a
// store that was killed never leaves the bank locked.
class FileLock {
public:
    // Opens the lock file, creating it when `create` is set.
    FileLock(const juce::File& file, bool create)
        : fd(::open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644)) {}
    ~FileLock() {
        if (fd >= 0) {
            if (held)
                ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool opened() const { return fd >= 0; }

    // Takes the lock, trying again every few milliseconds for up to waitMs.
    bool take(int waitMs) {
        if (fd < 0)
            return false;
        const auto until = juce::Time::getMillisecondCounterHiRes() + juce::jmax(0, waitMs);
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return held = true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (juce::Time::getMillisecondCounterHiRes() >= until)
                return false;
            juce::Thread::sleep(2);
        }
    }

private:
    int fd = -1;
    bool held = false;
};

// Removes the bank's temporary files that stores cut short left behind. Called
// only with the bank's lock held, when no store is writing one.
void removeStaleTemporaries(const juce::File& bankFile) {
    const auto folder = bankFile.getParentDirectory();
    if (!folder.isDirectory())
        return;
    const auto pattern = "." + bankFile.getFileNameWithoutExtension() + "_temp*" + bankFile.getFileExtension();
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, pattern, juce::File::findFiles,
                                                             juce::File::FollowSymlinks::no))
        if (UserBank::isTemporaryName(bankFile, entry.getFile().getFileName()))
            entry.getFile().deleteFile();
}

// Whether everything in `file` (a JSON value read from the bank file) is also in
// `ours` (the value a store writes for the slots as read): each key of an object
// with a kept value, each element of an array at its position, equal strings,
// numbers and booleans. Keys and elements that `ours` adds do not count.
bool keepsAll(const juce::var& file, const juce::var& ours) {
    if (auto* object = file.getDynamicObject()) {
        auto* other = ours.getDynamicObject();
        if (other == nullptr)
            return false;
        for (const auto& property : object->getProperties())
            if (!other->hasProperty(property.name) || !keepsAll(property.value, other->getProperty(property.name)))
                return false;
        return true;
    }
    if (const auto* array = file.getArray()) {
        const auto* other = ours.getArray();
        if (other == nullptr || other->size() < array->size())
            return false;
        for (int i = 0; i < array->size(); ++i)
            if (!keepsAll(array->getReference(i), other->getReference(i)))
                return false;
        return true;
    }
    if (file.isString())
        return ours.isString() && file.toString() == ours.toString();
    if (file.isBool())
        return ours.isBool() && static_cast<bool>(file) == static_cast<bool>(ours);
    if (file.isInt() || file.isInt64())
        return (ours.isInt() || ours.isInt64()) && static_cast<juce::int64>(file) == static_cast<juce::int64>(ours);
    if (file.isDouble())
        return (ours.isInt() || ours.isInt64() || ours.isDouble()) &&
               static_cast<double>(file) == static_cast<double>(ours);
    return false;  // null, or anything JSON cannot carry: the writer never writes it
}

// Makes the bank's changes durable: the folder's entry for the renamed file.
void syncFolder(const juce::File& folder) {
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

juce::File UserBank::lockFile(const juce::File& bankFile) {
    return bankFile.getSiblingFile(bankFile.getFileName() + ".lock");
}

bool UserBank::isTemporaryName(const juce::File& bankFile, const juce::String& name) {
    const auto prefix = "." + bankFile.getFileNameWithoutExtension() + "_temp";
    const auto suffix = bankFile.getFileExtension();
    if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.length() <= prefix.length() + suffix.length())
        return false;
    // JUCE's temporary file name: hexadecimal digits, and "_" + a number when
    // that name was taken.
    const auto middle = name.substring(prefix.length(), name.length() - suffix.length());
    const auto hex = middle.upToFirstOccurrenceOf("_", false, false);
    const auto number = middle.fromFirstOccurrenceOf("_", false, false);
    return hex.isNotEmpty() && hex.containsOnly("0123456789abcdef") &&
           (!middle.containsChar('_') || (number.isNotEmpty() && number.containsOnly("0123456789")));
}

UserBank::ReadResult UserBank::read(juce::var& parsedValue) {
    auto fresh = std::make_unique<std::array<Kit, kNumSlots>>();
    ReadResult result;
    parsedValue = juce::var();
    const auto f = file();
    if (f.exists()) {
        const auto parsed = safejson::parseFile(f);
        const auto* list = parsed.ok() ? parsed.value["slots"].getArray() : nullptr;
        if (!parsed.ok()) {
            result.state = FileState::unreadable;
            result.error = parsed.error;
        } else if (list == nullptr) {
            result.state = FileState::unreadable;
            result.error = "\"" + f.getFullPathName() + "\" holds no \"slots\" list";
        } else {
            result.state = FileState::loaded;
            parsedValue = parsed.value;
            const int n = juce::jmin(list->size(), kNumSlots);
            for (int i = 0; i < n; ++i) {
                if (auto kit = Kit::fromVar(list->getReference(i))) {
                    kit->name = cleanName(kit->name);
                    (*fresh)[static_cast<size_t>(i)] = std::move(*kit);
                }
            }
        }
    }
    const juce::ScopedLock sl(lock);
    slots = *fresh;
    return result;
}

UserBank::ReadResult UserBank::reload() {
    const auto f = file();
    if (f.getParentDirectory().isDirectory()) {
        // Only while no store holds the lock: a temporary file is then nobody's.
        // A read creates nothing: without a lock file, the clean-up waits for
        // the next store.
        FileLock fileLock(lockFile(f), false);
        if (fileLock.take(0))
            removeStaleTemporaries(f);
    }
    juce::var parsed;
    return read(parsed);
}

Kit UserBank::kit(int slot) const {
    const juce::ScopedLock sl(lock);
    return slots[static_cast<size_t>(clampSlot(slot))];
}

bool UserBank::isInit(int slot) const {
    juce::String name;
    {
        const juce::ScopedLock sl(lock);
        name = slots[static_cast<size_t>(clampSlot(slot))].name;
    }
    return name == Kit::kInitName;
}

juce::var UserBank::toVar() const {
    juce::Array<juce::var> list;
    {
        const juce::ScopedLock sl(lock);
        for (const auto& k : slots)
            list.add(Kit::toVar(k));
    }
    auto* root = new juce::DynamicObject();
    juce::var result(root);
    root->setProperty("format", kFormat);
    root->setProperty("version", 1);
    root->setProperty("slots", list);
    return result;
}

juce::String UserBank::fileText() const { return safejson::toJson(toVar(), false); }

namespace {

// "User Bank.json.unreadable-yyyymmdd-hhmmss", with a counter if that name is taken.
juce::File keptName(const juce::File& f) {
    const auto stem = f.getFileName() + ".unreadable-" +
                      juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    auto kept = f.getSiblingFile(stem);
    for (int n = 2; kept.exists(); ++n)
        kept = f.getSiblingFile(stem + "-" + juce::String(n));
    return kept;
}

// Writes the text to a temporary sibling, flushes it to disk (JUCE's flush
// syncs the file) and only then renames it over the bank file, so that neither
// a kill nor a power cut leaves a bank file that is cut short or empty.
juce::String writeWhole(const juce::File& f, const juce::String& text) {
    juce::TemporaryFile temp(f, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temp.getFile());
        if (!out.openedOk())
            return "cannot write \"" + f.getFullPathName() + "\": " + out.getStatus().getErrorMessage();
        const bool written = out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();
        if (!written || out.getStatus().failed())
            return "cannot write \"" + f.getFullPathName() + "\": " + out.getStatus().getErrorMessage();
    }
    if (!temp.overwriteTargetFileWithTemporary())
        return "cannot replace \"" + f.getFullPathName() + "\"";
    syncFolder(f.getParentDirectory());
    return {};
}

}  // namespace

juce::String UserBank::StoreResult::notice() const {
    switch (setAside) {
        case SetAside::unreadable:
            return "The old USER bank file could not be read. It was kept as \"" + keptAs.getFileName() + "\".";
        case SetAside::unkept:
            return "The old USER bank file held content that this version does not keep. It was kept as \"" +
                   keptAs.getFileName() + "\".";
        case SetAside::none:
            break;
    }
    return {};
}

UserBank::StoreResult UserBank::store(int slot, const Kit& newKit, int lockWaitMs) {
    StoreResult result;
    const auto index = static_cast<size_t>(clampSlot(slot));
    const auto f = file();
    const auto folder = f.getParentDirectory();
    const auto made = folder.createDirectory();
    if (made.failed()) {
        result.error = "cannot create the folder \"" + folder.getFullPathName() + "\": " + made.getErrorMessage();
        return result;
    }

    // Re-read, change and replace as one step across programs.
    FileLock fileLock(lockFile(f), true);
    if (!fileLock.take(lockWaitMs)) {
        result.error = fileLock.opened()
                           ? juce::String("the USER bank file is busy (another program is storing a kit), so nothing was stored")
                           : "cannot open \"" + lockFile(f).getFullPathName() + "\", so nothing was stored";
        return result;
    }
    removeStaleTemporaries(f);

    juce::var parsed;
    const auto read = this->read(parsed);
    if (read.unreadable())
        result.setAside = SetAside::unreadable;
    else if (read.state == FileState::loaded && !keepsAll(parsed, toVar()))
        result.setAside = SetAside::unkept;
    if (result.setAside != SetAside::none) {
        const auto kept = keptName(f);
        if (!f.moveFileTo(kept)) {
            result.error = result.setAside == SetAside::unreadable
                               ? "the USER bank file could not be read (" + read.error +
                                     ") and could not be set aside, so nothing was stored"
                               : juce::String("the USER bank file holds content this version does not keep "
                                              "and could not be set aside, so nothing was stored");
            result.setAside = SetAside::none;
            return result;
        }
        result.keptAs = kept;
    }

    Kit previous;
    juce::String text;
    {
        const juce::ScopedLock sl(lock);
        previous = slots[index];
        // The slot holds the kit as the file gives it back (values in range,
        // names clean), so the next store finds nothing in the file to drop.
        Kit kit = newKit;
        kit.name = cleanName(newKit.name);
        slots[index] = Kit::fromVar(Kit::toVar(kit)).value_or(kit);
        text = fileText();
    }
    result.error = writeWhole(f, text);
    if (result.error.isNotEmpty()) {
        const juce::ScopedLock sl(lock);
        slots[index] = previous;
        return result;
    }
    result.ok = true;
    return result;
}
