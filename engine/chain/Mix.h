#pragma once
// The tone/noise mix law: the mix parameter (0..40, 20 the centre) as the tone
// generator's Q15 gain and the noise voice's gain word.
//
// Formats: toneGain is Q15 (0..32767); noiseWord is an unsigned 16-bit word, twice a
// Q15 gain, that the noise channel multiplies in as unsigned.
// Runs when mix or noise_filter_type change.

namespace tavo::mix {

int toneGain(int mix);
// filterType is the noise filter type 0..6; single-section types (0, 2, 4) get the
// square law, two-section types a linear gain.
int noiseWord(int mix, int filterType);

}  // namespace tavo::mix
