// Loading a whole kit or one channel into the host parameters, the requested
// velocity curves and the names, and reading the current kit back out. Every
// bulk write is bracketed by the sequence counter, so the audio thread applies a
// kit or a channel whole, in the block after the load (message thread).

#include "plugin/HostValue.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>

namespace {

constexpr int kEchoBpm = static_cast<int>(tavo::Param::echo_bpm);

}  // namespace

void PluginProcessor::writeChannel(int channel, const tavo::ChannelParams& params, int curve) {
    for (int p = 0; p < tavo::kNumParams; ++p) {
        if (p == kEchoBpm || soundParams[channel][p] == nullptr)
            continue;
        hostvalue::writeIfChanged(*soundParams[channel][p], params[p]);
    }
    velocityCurve[channel].store(std::clamp(curve, 0, Kit::kMaxVelocityCurve));
}

void PluginProcessor::loadKit(const Kit& kit) {
    sequence.fetch_add(1);
    for (int c = 0; c < kExposedChannels; ++c) {
        const auto ci = static_cast<size_t>(c);
        writeChannel(c, kit.channels[ci], kit.velocityCurve[ci]);
    }
    if (echoTempoParam != nullptr)
        hostvalue::writeIfChanged(*echoTempoParam, kit.echoTempo);
    kitName = kit.name;
    for (size_t c = 0; c < static_cast<size_t>(kExposedChannels); ++c)
        channelNames[c] = Kit::cleanChannelName(kit.channelNames[c]);
    sequence.fetch_add(1);
    loadedKit = currentKit();
    updateHostDisplay(hostvalue::nonParameterChange());
}

void PluginProcessor::loadChannel(int channel, const tavo::ChannelParams& params, int curve, bool flag,
                                  std::optional<juce::String> name) {
    // `flag` (remember): in the single edition the channel as loaded becomes the
    // loaded kit, the reference of the editor's modified test; in Tavo Vivor it
    // changes nothing.
    if (channel < 0 || channel >= kExposedChannels)
        return;
    sequence.fetch_add(1);
    writeChannel(channel, params, curve);
    if (name.has_value())
        channelNames[static_cast<size_t>(channel)] = Kit::cleanChannelName(*name);
    sequence.fetch_add(1);
    if (tavo::kSingleEdition && flag)
        loadedKit = currentKit();
    updateHostDisplay(hostvalue::nonParameterChange());
}

Kit PluginProcessor::currentKit() const {
    Kit kit;
    kit.name = kitName;
    // Channels the program does not expose keep their defaults.
    for (int c = 0; c < kExposedChannels; ++c) {
        const auto ci = static_cast<size_t>(c);
        for (int p = 0; p < tavo::kNumParams; ++p) {
            if (p == kEchoBpm || soundParams[c][p] == nullptr)
                continue;
            kit.channels[ci][p] = hostvalue::current(*soundParams[c][p]);
        }
        kit.velocityCurve[ci] = velocityCurve[c].load();
        kit.channelNames[ci] = channelNames[ci];
    }
    if (echoTempoParam != nullptr)
        kit.echoTempo = hostvalue::current(*echoTempoParam);
    return kit;
}
