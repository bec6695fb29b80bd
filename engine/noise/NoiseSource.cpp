#include "engine/noise/NoiseSource.h"

namespace tavo {

NoiseSource::NoiseSource() {
    for (uint32_t i = 0; i < 7; ++i) s[i] = i * 0x9E3779B9u;
}

// n steps of s = s x a + c (modulo 2^32) are one step s = s x A + C, with A = a^n and
// C = c (a^(n-1) + ... + a + 1): composed here by halving n (each squaring doubles the
// steps a pair (A, C) stands for), exactly, in wrapping 32-bit arithmetic.
void NoiseSource::catchUp() {
    uint64_t n = behind;
    behind = 0;
    uint32_t stepA = 196314165u;
    uint32_t stepC = 907633515u;
    uint32_t totalA = 1u;
    uint32_t totalC = 0u;
    while (n != 0) {
        if ((n & 1u) != 0) {
            totalA = totalA * stepA;
            totalC = totalC * stepA + stepC;
        }
        stepC = stepC * stepA + stepC;
        stepA = stepA * stepA;
        n >>= 1;
    }
    for (size_t i = 1; i < 7; ++i) s[i] = s[i] * totalA + totalC;
}

}  // namespace tavo
