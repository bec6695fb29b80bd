#pragma once
// Helpers for driving a PluginProcessor headless: preparing it, running blocks
// with MIDI, reading host values and finding output channels of a bus.

#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

inline void prepare(PluginProcessor& p, double rate = 44100.0, int block = 512) {
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);
}

// One block of n samples over every output channel of the current layout.
inline juce::AudioBuffer<float> runBlock(PluginProcessor& p, juce::MidiBuffer& midi, int n = 512) {
    juce::AudioBuffer<float> buffer(std::max(p.getTotalNumOutputChannels(), 2), n);
    p.processBlock(buffer, midi);
    return buffer;
}

inline juce::AudioBuffer<float> runBlock(PluginProcessor& p, int n = 512) {
    juce::MidiBuffer midi;
    return runBlock(p, midi, n);
}

inline juce::MidiBuffer noteOn(int note, int velocity, int position, int midiChannel = 1) {
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(midiChannel, note, static_cast<juce::uint8>(velocity)), position);
    return midi;
}

inline juce::RangedAudioParameter* param(PluginProcessor& p, const juce::String& id) {
    return p.parameters.getParameter(id);
}

inline void setValue(PluginProcessor& p, const juce::String& id, int value) {
    auto* prm = param(p, id);
    prm->setValueNotifyingHost(prm->convertTo0to1(static_cast<float>(value)));
}

inline int hostRow(const PluginProcessor& p, const juce::String& id) {
    for (size_t i = 0; i < p.hostParams.size(); ++i)
        if (p.hostParams[i].parameter->getParameterID() == id) return static_cast<int>(i);
    return -1;
}

// Largest magnitude of a channel of the buffer.
inline float peakOf(const juce::AudioBuffer<float>& b, int channel) {
    return b.getMagnitude(channel, 0, b.getNumSamples());
}

// Enables the listed separate outputs (1..6) as stereo buses.
inline bool enableOutputs(PluginProcessor& p, std::initializer_list<int> outputs) {
    auto layout = p.getBusesLayout();
    for (int b : outputs) layout.outputBuses.getReference(b) = juce::AudioChannelSet::stereo();
    return p.setBusesLayout(layout);
}

// The processor's saved state as bytes, and a restore from bytes.
inline std::string bytesOf(PluginProcessor& p) {
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return {static_cast<const char*>(block.getData()), block.getSize()};
}

inline void restore(PluginProcessor& p, const std::string& bytes) {
    p.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace tavo::test
