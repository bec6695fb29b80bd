#pragma once
// The program's built-in sounds: two kit banks ("FACTORY", "TECHNO/ELECTRO"), the
// channel presets and the sound library, embedded as four JSON documents
// (resources factory_json, technoelectro_json, channels_json, sounds_json) and
// parsed once, on first use, into read-only lists that live until the process
// ends. Any thread may read them; the first reader builds them.
//
// Documents (each an object with a "format" text; "version" is never read):
//   "Tavo Vivor kit bank":       "bank" (name), "order" (position among the banks),
//                                "kits" (kit objects with one more key, "category")
//   "Tavo Vivor channel presets": "presets" ({"name", "category", "channel"})
//   "Tavo Vivor sound library":   "roles" (texts), "sounds" ({"role", "from"}), a
//                                source being {"preset": name} or
//                                {"bank": name, "kit": name, "channel": 1..6}
// Nothing is reported: a document that does not parse or has no known format is
// ignored, a kit that is not a kit is left out, a sound none of whose sources
// resolves is skipped.

#include "content/Kit.h"

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

// One built-in kit bank: its name, its categories in first-seen order, its kits.
struct KitBank {
    struct Entry {
        Kit kit;
        juce::String category;
    };

    juce::String name;
    std::vector<juce::String> categories;
    std::vector<Entry> kits;
};

// One built-in channel preset.
struct ChannelPreset {
    juce::String name;
    juce::String category;
    juce::String channelName;
    tavo::ChannelParams params;
    int velocityCurve = 0;
};

// One entry of the sound library, resolved to its channel values.
struct Sound {
    juce::String name;         // the preset's name, or the source kit channel's name
    juce::String kit;          // the source kit's name; empty for a preset
    juce::String bank;         // the source bank's name; empty for a preset
    juce::String role;
    juce::String channelName;  // the name the channel takes when the sound is loaded
    tavo::ChannelParams params;
    int velocityCurve = 0;
    int presetIndex = -1;      // index into channelPresets(); -1 when from a kit

    // The name a sound is shown under: its name alone when it comes from a preset
    // (no kit name), else name + " · " + kit name. Neither is trimmed nor upper-cased.
    juce::String displayName() const;
};

namespace presets {

// Bank indices of the rest of the program are positions in kitBanks() (sorted by
// "order"); a kit index is a position in that bank's kits.
const std::vector<KitBank>& kitBanks();
const std::vector<ChannelPreset>& channelPresets();
const std::vector<Sound>& sounds();
const std::vector<juce::String>& roles();

// The sound role a channel name suggests ("KICK", "HAT", ...), or the empty text.
// The first word of the upper-cased, trimmed name counts: HAT, HATS and HH mean
// HAT; BD means KICK; SD SNARE; CY, CRASH and RIDE CYMBAL; a plural S is dropped
// when what is left is a role.
juce::String roleOfName(const juce::String& name);

// The same content built from any documents, in the given order (the embedded
// documents go through this too); and roleOfName over any list of roles.
struct Content {
    std::vector<KitBank> banks;          // sorted by "order", stable
    std::vector<ChannelPreset> presets;  // document order
    std::vector<Sound> sounds;           // document order of the resolved sounds
    std::vector<juce::String> roles;     // document order
};
Content buildContent(const std::vector<std::string_view>& documents);
juce::String roleOfName(const juce::String& name, const std::vector<juce::String>& roles);

// The embedded documents, in the order of the resource list.
std::vector<std::string_view> embeddedDocuments();

}  // namespace presets
