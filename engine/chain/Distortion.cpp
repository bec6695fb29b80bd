/*
 * Turns a distortion amount and type into the mode and table words that the per-frame processing
 * reads until the next call.
 */
#include "engine/chain/Distortion.h"

#include "engine/core/Tables.h"

namespace tavo {

void Distortion::set(int amount_, DistType type_) {
    amount = amount_;
    type = static_cast<int>(type_);
    mode = amount == 0 ? -1 : type;
    // Gains and increments from an earlier setting stay stored, but go unread while mode is -1.
    if (amount == 0) return;
    const auto& W = Tables::get()->W;
    switch (type_) {
        case DistType::Drive:
            driveGain = W[Tables::kDriveGain + amount];
            driveLevel = W[Tables::kDriveLevel + amount];
            break;
        case DistType::SampleHold:
            holdIncrement = W[Tables::kSampleHoldInc + amount];
            break;
        case DistType::Ring:
            ringIncrement = W[Tables::kRingModInc + amount];
            break;
    }
}

}  // namespace tavo
