#include "engine/tone/ToneRandom.h"

#include <cstddef>

namespace tavo {

int XorShiftRandom::next(int channel) {
    uint32_t& s = state[(channel >= 0 && channel < 6) ? static_cast<std::size_t>(channel) : 0];
    uint32_t x = s;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s = x;
    // The upper 16 bits as a signed value.
    return static_cast<int16_t>(static_cast<uint16_t>(x >> 16));
}

}  // namespace tavo
