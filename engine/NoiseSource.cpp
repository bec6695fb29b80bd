/*
 * Gives the seven generators distinct fixed seeds, so the noise sequence is repeatable.
 */
#include "engine/NoiseSource.h"

namespace tavo {

NoiseSource::NoiseSource() {
    for (uint32_t i = 0; i < 7; ++i) s[i] = i * 0x9E3779B9u;
}

}  // namespace tavo
