// Harmonic bank tone models (models 11 and 12).
//
// NOT YET BUILT: every operation here is a placeholder that renders silence and
// changes nothing, so the tone channel links and runs while the models are written.

#include "engine/ToneChannel.h"

namespace tavo {

void ToneChannel::bankTimeWords() {}
void ToneChannel::recomputeBank(int) {}
void ToneChannel::hitBank(int, ToneRandom&, int) {}
int64_t ToneChannel::processBank() { return 0; }
void ToneChannel::tickBankF2F4() {}
void ToneChannel::renormBank() {}
void ToneChannel::killBank() {}
void ToneChannel::enterBank() {}

}  // namespace tavo
