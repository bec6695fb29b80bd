/*
 * Crossfades tone against noise over the mix parameter: one gain fades to 0 while the other stays
 * at or next to full scale.
 */
#include "engine/chain/Mix.h"

#include "engine/core/FixedPoint.h"

namespace tavo::mix {

int toneGain(int mix) {
    if (mix > 20) return 32767;
    // 20 * 1638 is only 32760, so the centre gets 32767 explicitly.
    const int g = mix == 20 ? 32767 : mix * 1638;
    return fx::mul(g, g);
}

int noiseWord(int mix, int filterType) {
    int g = mix >= 21 ? (40 - mix) * 1638 : 32767;
    const bool singleSection = filterType == 0 || filterType == 2 || filterType == 4;
    if (singleSection) g = fx::mul(g, g);
    return static_cast<int>(static_cast<unsigned>(2 * g) & 0xFFFFu);
}

}  // namespace tavo::mix
