#pragma once
// Writes a gallery picture: the image as a PNG file, replacing any earlier one.
// Call it inside ASSERT_NO_FATAL_FAILURE so that a failed write ends the test.

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace tavo::test {

inline void writePng(const juce::Image& image, const juce::File& file) {
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE(png.writeImageToStream(image, out));
}

}  // namespace tavo::test
