#pragma once
// The tick schedule: which slow steps a channel's components run in a frame.
//
// Every channel has a 16-bit tick counter that counts engine frames. Each frame
// runs at most one tick group, chosen by the counter's low byte:
//   F2    odd counters                every 2nd frame
//   F4    counter 2 mod 4             every 4th frame
//   F16   counter 8 mod 16            every 16th frame
//   F32   counter 16 mod 32           every 32nd frame
//   F256  low byte 0x80               every 256th frame
//   none  low byte 0x00               (no group)
// A component's step named after its group (tickF2 ... tickF256) runs on that
// group. A hit or an echo start re-phases its channel's counter to 8 within the
// 16-frame cycle, so the groups keep their spacing from the start of the voice.
//
// The engine and the test drivers that step single components both read the
// schedule from here.

#include <cstdint>

namespace tavo {

enum class TickGroup { None, F2, F4, F16, F32, F256 };

// The tick group a counter value runs.
constexpr TickGroup tickGroup(uint16_t counter) {
    const int low = counter & 0xFF;
    if ((low & 1) != 0) return TickGroup::F2;
    if ((low & 3) == 2) return TickGroup::F4;
    if ((low & 15) == 8) return TickGroup::F16;
    if ((low & 31) == 16) return TickGroup::F32;
    if (low == 0x80) return TickGroup::F256;
    return TickGroup::None;
}

// The counter of a channel whose voice starts this frame: 8 within its 16-frame cycle.
constexpr uint16_t rephasedTickCounter(uint16_t counter) {
    return static_cast<uint16_t>((counter & 0xFFF0) | 8);
}

}  // namespace tavo
