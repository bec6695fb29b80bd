#pragma once

// The noise level view of a channel page: a LevelView of the channel's noise.

#include "ui/LevelView.h"

namespace ui {

class NoiseEnvelopeView : public LevelView {
public:
    NoiseEnvelopeView(Context& context, int channelIndex) : LevelView(context, channelIndex, true) {}
};

}  // namespace ui
