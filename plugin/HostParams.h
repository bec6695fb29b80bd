#pragma once
// The host-parameter vocabulary shared by the processor and the interface:
// the definition of every host-visible parameter, the names of the choices of
// each choice parameter and the text that describes any value of any
// parameter. Pure functions of their arguments over constant tables (built
// once on first use under thread-safe static initialisation); safe from any
// thread.
//
// Parameter addressing: index 0..33 is a tavo::Param sound parameter of a
// channel, 100 the channel's mute switch, 101 its solo switch, 102..106 the
// kit-wide master level, independent noise, echo sync, echo tempo and echo
// division. Values are plain integers 0..max.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::host {

inline constexpr int kMute = 100;
inline constexpr int kSolo = 101;
inline constexpr int kMasterLevel = 102;
inline constexpr int kNoiseIndependent = 103;
inline constexpr int kEchoSync = 104;
inline constexpr int kEchoTempo = 105;
inline constexpr int kEchoDivision = 106;

inline constexpr int kNumChannelParams = 35;
inline constexpr int kNumGlobalParams = 5;

struct ParamDef {
    int index;                   // what the parameter controls (see above)
    int code;                    // the parameter's code; data only
    std::string_view id;         // id stem; the JSON key for sound parameters
    std::string_view name;       // full name shown to the host
    std::string_view shortName;  // upper-case control label, also the host's short name
    int max;                     // the smallest value is always 0
    int def;
    bool choice;                 // values named by listNames(index)
};

// The current values of the three parameters that other texts depend on, of
// the channel whose value is described.
struct DisplayContext {
    int filterType = 0;    // noise_filter_type
    int noiseEnvMode = 0;  // noise_atk_mode
    int distType = 0;      // dist_type
};

// The 35 per-channel definitions, in host order (tone_pitch first, solo last).
std::span<const ParamDef> channelParams();
// The five kit-wide definitions, in host order (master_level first).
std::span<const ParamDef> globalParams();

// The choice texts of a parameter (position = value), or the empty list.
const std::vector<std::string>& listNames(int index);

// The text of a value of the parameter `index`; every index and value give a text.
std::string displayText(int index, int value, const DisplayContext& ctx);

std::string formatTime(double seconds);
std::string formatHz(double hz);

// The cutoff in Hz that a noise_filter_freq value means under a filter type.
double filterCutoffHz(int filterType, int value);

}  // namespace tavo::host
