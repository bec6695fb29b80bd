// FM tone models: FM chain (model 8) and FM stack (model 9).
//
// NOT YET BUILT: every operation here is a placeholder that renders silence and
// changes nothing, so the tone channel links and runs while the models are written.

#include "engine/ToneChannel.h"

namespace tavo {

void ToneChannel::recomputeFm(int) {}
void ToneChannel::hitFm(int, ToneRandom&, int) {}
int64_t ToneChannel::processFmChain() { return 0; }
int64_t ToneChannel::processFmStack() { return 0; }
void ToneChannel::tickFmF2() {}
void ToneChannel::renormFm() {}
void ToneChannel::killFm(ToneModel) {}
void ToneChannel::enterFm() {}

}  // namespace tavo
