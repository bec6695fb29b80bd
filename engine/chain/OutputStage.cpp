/*
 * Turns mixer settings into per-channel stereo gains and moves the working gains gradually towards
 * them. The setters store squared gains and recompute the targets; tickSmoothers moves the current
 * gains, and mixing reads only those, so a new setting is heard only as ticks pass. Routes are
 * brought into range before they are used as bus indexes.
 */
#include "engine/chain/OutputStage.h"

#include "engine/core/FixedPoint.h"

namespace tavo {

namespace {

int square(int g) { return fx::mul(g, g); }

// current + ceil(d / 256) towards a higher target, current - ceil(-d / 256) =
// current + floor(d / 256) towards a lower one, 0 when equal: one branch-free form
// (the gains are 0..32767, so nothing overflows), which the compiler vectorises.
int glide(int current, int target) {
    const int d = target - current;
    // Rounding away from zero lets a difference of 1 still move by 1, so the target is reached
    // exactly; a difference of 300 moves by 2.
    return current + ((d + (d < 0 ? 0 : 255)) >> 8);
}

}  // namespace

// 50 * 655 is 32750, hence the explicit full-scale case; level 25 gives 16375, squared to 8183,
// about a quarter.
int OutputStage::levelGain(int lvl) { return square(lvl == 50 ? 32767 : lvl * 655); }
int OutputStage::masterGain(int m) { return square(m == 127 ? 32767 : m * 258); }
int OutputStage::panLeftGain(int pan) { return square(pan <= 20 ? 32767 : (40 - pan) * 1638); }
int OutputStage::panRightGain(int pan) { return square(pan >= 20 ? 32767 : pan * 1638); }

void OutputStage::updateTargets(int c) {
    const auto i = static_cast<size_t>(c);
    // Mute acts on the target only, so the channel fades out and its stored level returns on
    // unmuting.
    const int gain = muted[i] ? 0 : fx::mul(level[i], master);
    targetLeft[i] = fx::mul(gain, panLeft[i]);
    targetRight[i] = fx::mul(gain, panRight[i]);
}

void OutputStage::setLevel(int channel, int lvl) {
    level[static_cast<size_t>(channel)] = levelGain(lvl);
    updateTargets(channel);
}

void OutputStage::setPan(int channel, int pan) {
    panLeft[static_cast<size_t>(channel)] = panLeftGain(pan);
    panRight[static_cast<size_t>(channel)] = panRightGain(pan);
    updateTargets(channel);
}

void OutputStage::setMaster(int m) {
    master = masterGain(m);
    for (int c = 0; c < 6; ++c) updateTargets(c);
}

void OutputStage::setMuted(int channel, bool m) {
    muted[static_cast<size_t>(channel)] = m;
    updateTargets(channel);
}

namespace {

std::array<int, 6> heldRoutes(const std::array<int, 6>& routes) {
    std::array<int, 6> bus{};
    for (size_t c = 0; c < 6; ++c) bus[c] = routes[c] >= 0 && routes[c] <= 6 ? routes[c] : 0;
    return bus;
}

// Returns -1 for mixed routes, which sends mixToBuses through its per-bus sums.
int commonBus(const std::array<int, 6>& bus) {
    for (size_t c = 1; c < 6; ++c) {
        if (bus[c] != bus[0]) return -1;
    }
    return bus[0];
}

}  // namespace

void OutputStage::mix(const std::array<int64_t, 6>& channels, const std::array<int, 6>& routes,
                      BusFrame& out) const {
    const std::array<int, 6> bus = heldRoutes(routes);
    mixToBuses(channels, bus, commonBus(bus), out);
}

// Both fields must change together: with singleBus at 0 or above, the mix ignores routedBus.
void OutputStage::setRoutes(const std::array<int, 6>& routes) {
    routedBus = heldRoutes(routes);
    singleBus = commonBus(routedBus);
}

void OutputStage::tickSmoothers() {
    for (size_t c = 0; c < 6; ++c) {
        currentLeft[c] = glide(currentLeft[c], targetLeft[c]);
        currentRight[c] = glide(currentRight[c], targetRight[c]);
    }
}

}  // namespace tavo
