#include "engine/NoiseSource.h"

namespace tavo {

NoiseSource::NoiseSource() {
    for (uint32_t i = 0; i < 7; ++i) s[i] = i * 0x9E3779B9u;
}

void NoiseSource::step() {
    for (auto& v : s) v = v * 196314165u + 907633515u;
}

int NoiseSource::word(int channel, bool independent) const {
    if (independent) return static_cast<int32_t>(s[static_cast<size_t>(channel) + 1]) >> 16;
    const uint32_t shared = s[0];
    if ((channel & 1) == 0) return static_cast<int32_t>(shared) >> 16;
    return static_cast<int32_t>(shared ^ (shared << 16)) >> 16;
}

}  // namespace tavo
