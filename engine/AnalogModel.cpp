// Analog tone family (models 0..5).
//
// NOT YET BUILT: every operation here is a placeholder that renders silence and
// changes nothing, so the tone channel links and runs while the family is written.

#include "engine/ToneChannel.h"

namespace tavo {

void ToneChannel::recomputeAnalog(int) {}
void ToneChannel::hitAnalog(int) {}
int64_t ToneChannel::processAnalog() { return 0; }
void ToneChannel::tickAnalogF2() {}
void ToneChannel::tickAnalogF4() {}
void ToneChannel::tickAnalogF16() {}
void ToneChannel::tickAnalogF256() {}
void ToneChannel::killAnalog() {}
void ToneChannel::enterAnalog() {}

}  // namespace tavo
