// Cymbal tone model (model 10).
//
// NOT YET BUILT: every operation here is a placeholder that renders silence and
// changes nothing, so the tone channel links and runs while the model is written.

#include "engine/ToneChannel.h"

namespace tavo {

void ToneChannel::recomputeCymbal(int) {}
void ToneChannel::hitCymbal(int) {}
int64_t ToneChannel::processCymbal() { return 0; }
void ToneChannel::tickCymbalF4() {}
void ToneChannel::renormCymbal() {}
void ToneChannel::killCymbal() {}
void ToneChannel::enterCymbal() {}

}  // namespace tavo
