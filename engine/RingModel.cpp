// Ring tone model (model 7).
//
// NOT YET BUILT: every operation here is a placeholder that renders silence and
// changes nothing, so the tone channel links and runs while the model is written.

#include "engine/ToneChannel.h"

namespace tavo {

void ToneChannel::recomputeRing(int) {}
void ToneChannel::hitRing(int, ToneRandom&, int) {}
int64_t ToneChannel::processRing() { return 0; }
void ToneChannel::tickRingF4() {}
void ToneChannel::renormRing() {}
void ToneChannel::killRing() {}
void ToneChannel::enterRing() {}

}  // namespace tavo
