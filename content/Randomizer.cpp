/*
 * Builds a channel by mixing sounds: it starts from a copy of the current values and overwrites
 * one group of parameters after another, each group taken from one donor channel. poolOf gathers
 * pointers to the donors, pool keeps that list for the built-in banks, and sections fixes both the
 * groups and the order of the draws, so reordering them changes the result for the same seed.
 */
#include "content/Randomizer.h"

namespace randomizer {

namespace {

const std::vector<const tavo::ChannelParams*>& pool() {
    // Built on the first call and kept. The entries are addresses inside the banks kitBanks()
    // gives, so those must stay alive and unmoved while the pool is used.
    static const std::vector<const tavo::ChannelParams*> channels = poolOf(presets::kitBanks());
    return channels;
}

void addChannels(const KitBank& bank, std::vector<const tavo::ChannelParams*>& out) {
    // Both loops must bind by reference: a copied entry would leave pointers to a dead local.
    for (const auto& entry : bank.kits)
        for (const auto& c : entry.kit.channels)
            out.push_back(&c);
}

}  // namespace

const std::vector<std::vector<tavo::Param>>& sections() {
    using P = tavo::Param;
    static const std::vector<std::vector<tavo::Param>> list = {
        {P::tone_wave, P::tone_spectra, P::tone_timbre, P::tone_timb_env, P::tone_timb_dec,
         P::tone_punch, P::tone_decay_type, P::tone_decay, P::tone_dec_lo, P::tone_pitch,
         P::tone_bend, P::tone_bend_time},
        {P::mix},
        {P::noise_filter_type, P::noise_filter_freq, P::noise_filter_res, P::noise_filter_env,
         P::noise_atk_mode, P::noise_attack, P::noise_decay_type, P::noise_decay, P::noise_dec_lo},
        {P::click_level, P::click_type},
        {P::dist_amount, P::dist_type},
        {P::eq_freq, P::eq_gain},
        {P::echo_feedback, P::echo_amount},
    };
    return list;
}

std::vector<const tavo::ChannelParams*> poolOf(const std::vector<KitBank>& banks) {
    std::vector<const tavo::ChannelParams*> channels;
    for (const auto& bank : banks)
        if (bank.name == "FACTORY")
            addChannels(bank, channels);
    if (channels.empty())
        for (const auto& bank : banks)
            addChannels(bank, channels);
    return channels;
}

tavo::ChannelParams channel(const tavo::ChannelParams& current, juce::Random& random,
                            const std::vector<const tavo::ChannelParams*>& from) {
    auto result = current;
    // nextInt needs a bound above zero, so an empty pool has to leave before the first draw.
    if (from.empty())
        return result;
    const int n = static_cast<int>(from.size());
    for (const auto& section : sections()) {
        const auto& source = *from[static_cast<size_t>(random.nextInt(n))];
        for (const auto p : section)
            result[p] = source[p];
    }
    return result;
}

tavo::ChannelParams channel(const tavo::ChannelParams& current, juce::Random& random) {
    return channel(current, random, pool());
}

}  // namespace randomizer
