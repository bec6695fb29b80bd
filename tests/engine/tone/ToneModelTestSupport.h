#pragma once
// A tone channel switched to one wave, for tests of a single tone model.

#include "engine/tone/ToneChannel.h"

namespace tavo::test {

inline ToneChannel channelOn(int wave, ToneSettings s = ToneSettings{}) {
    ToneChannel t;
    s.wave = wave;
    t.set(s, 0);
    t.finishWaveSwitch();
    return t;
}

}  // namespace tavo::test
