#pragma once

// The tone level view of a channel page: a LevelView of the channel's tone.

#include "ui/LevelView.h"

namespace ui {

class ToneEnvelopeView : public LevelView {
public:
    ToneEnvelopeView(Context& context, int channelIndex) : LevelView(context, channelIndex, false) {}
};

}  // namespace ui
