#include "content/UserBank.h"

#include "content/AppFolders.h"
#include "content/SafeJson.h"

#include <memory>

juce::File UserBank::file() { return appfolders::userBankFile(); }

juce::String UserBank::cleanName(const juce::String& text) {
    const auto kept = text.trim().toUpperCase().retainCharacters(kNameCharacters);
    if (kept.isEmpty())
        return Kit::kInitName;
    return kept.substring(0, kMaxNameLength);
}

int UserBank::clampSlot(int slot) { return juce::jlimit(0, kNumSlots - 1, slot); }

UserBank::ReadResult UserBank::reload() {
    auto fresh = std::make_unique<std::array<Kit, kNumSlots>>();
    ReadResult result;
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
            const int n = juce::jmin(list->size(), kNumSlots);
            for (int i = 0; i < n; ++i) {
                if (auto read = Kit::fromVar(list->getReference(i))) {
                    read->name = cleanName(read->name);
                    (*fresh)[static_cast<size_t>(i)] = std::move(*read);
                }
            }
        }
    }
    const juce::ScopedLock sl(lock);
    slots = *fresh;
    return result;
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

juce::String writeWhole(const juce::File& f, const juce::String& text) {
    const auto made = f.getParentDirectory().createDirectory();
    if (made.failed())
        return "cannot create the folder \"" + f.getParentDirectory().getFullPathName() +
               "\": " + made.getErrorMessage();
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
    return {};
}

}  // namespace

UserBank::StoreResult UserBank::store(int slot, const Kit& newKit) {
    StoreResult result;
    const auto index = static_cast<size_t>(clampSlot(slot));
    const auto read = reload();
    const auto f = file();
    if (read.unreadable()) {
        const auto kept = keptName(f);
        if (!f.moveFileTo(kept)) {
            result.error = "the USER bank file could not be read (" + read.error +
                           ") and could not be set aside, so nothing was stored";
            return result;
        }
        result.keptAs = kept;
    }

    Kit previous;
    juce::String text;
    {
        const juce::ScopedLock sl(lock);
        previous = slots[index];
        slots[index] = newKit;
        slots[index].name = cleanName(newKit.name);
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
