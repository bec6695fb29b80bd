// T-bridge tone model (model 6).
//
// NOT YET BUILT: every operation here is a placeholder that renders silence and
// changes nothing, so the tone channel links and runs while the model is written.

#include "engine/ToneChannel.h"

namespace tavo {

void ToneChannel::recomputeTBridge(int) {}
void ToneChannel::hitTBridge(int) {}
int64_t ToneChannel::processTBridge() { return 0; }
void ToneChannel::tickTBridgeF2() {}
void ToneChannel::tickTBridgeF16() {}
void ToneChannel::renormTBridge() {}
void ToneChannel::killTBridge() {}
void ToneChannel::enterTBridge() {}

}  // namespace tavo
