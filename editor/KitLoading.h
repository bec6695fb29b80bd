#pragma once
// Loading a stored kit or a sound into the processor as one undo step each: the
// routines behind the browser's host callbacks and the editor's preset stepping.
// Message thread only.

#include "content/BuiltInContent.h"

class PluginProcessor;

namespace loading {

// Loads kit `index` of a built-in bank (0..) or USER slot `index` (bank 100) as
// a whole kit and records it as the kit's source (random flag cleared), all in
// one undo step. A bank or index that names no kit loads nothing and returns false.
bool loadBankKit(PluginProcessor& processor, int bank, int index);

// Loads a sound into one channel (0..5): values, velocity curve and the sound's
// channel name, in one undo step. The kit's name and source stay as they were.
void loadSound(PluginProcessor& processor, const Sound& sound, int channel);

}  // namespace loading
