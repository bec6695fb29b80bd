/*
 * Turns level, pan, master and mute into target gains. Setters move only the targets and
 * tickSmoothers moves the gains mix uses, so muting fades too. Level and pan gains start at 0, so
 * a channel needs both set to sound.
 */
#include "engine/OutputStage.h"

#include "engine/FixedPoint.h"

namespace tavo {

namespace {

int square(int g) { return fx::mul(g, g); }

// Rounding up makes each step at least 1, so the target is reached exactly: a distance of 1000
// moves 4, a distance of 1 moves 1.
int glide(int current, int target) {
    const int d = target - current;
    if (d > 0) return current + (d + 255) / 256;
    if (d < 0) return current - (255 - d) / 256;
    return current;
}

}  // namespace

// 50 x 655 is only 32750, so the top setting takes full scale directly.
int OutputStage::levelGain(int lvl) { return square(lvl == 50 ? 32767 : lvl * 655); }
int OutputStage::masterGain(int m) { return square(m == 127 ? 32767 : m * 258); }
// At the centre both sides have full gain; panning lowers only the opposite side.
int OutputStage::panLeftGain(int pan) { return square(pan <= 20 ? 32767 : (40 - pan) * 1638); }
int OutputStage::panRightGain(int pan) { return square(pan >= 20 ? 32767 : pan * 1638); }

void OutputStage::updateTargets(int c) {
    const auto i = static_cast<size_t>(c);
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

void OutputStage::tickSmoothers() {
    for (size_t c = 0; c < 6; ++c) {
        currentLeft[c] = glide(currentLeft[c], targetLeft[c]);
        currentRight[c] = glide(currentRight[c], targetRight[c]);
    }
}

}  // namespace tavo
