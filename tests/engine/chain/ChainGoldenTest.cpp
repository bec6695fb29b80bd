// Golden render of the channel chain without tone (every channel at mix 0): the
// noise voices, clicks, distortions, equalisers, mixer and echoes of a scripted kit.
// The checksums were confirmed word for word by a second, independent model of the
// same arithmetic; a deliberate change of any of these components updates them from
// the printed lines: TAVO_PRINT_GOLDENS=1 build/release/tests/tavo_engine_tests
// --gtest_filter='ChainGolden.*' prints them all (GoldenChecksum.h). A block that
// fails leaves its words and a WAV of its main bus in golden/ in the build tree.
#include "tests/engine/chain/ChainScript.h"
#include "tests/engine/GoldenChecksum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavo;

TEST(ChainGolden, ToneFreeKitRendersTheCheckedWords) {
    const std::vector<test::ChainEvent> events = test::chainScript();
    const uint64_t expected[] = {0xe8fbf45db46b2c78ull, 0xff9dd0db0f42a8e9ull, 0x8c623b5160912916ull,
                                 0x503092514ad6b700ull, 0x1dd8a1adcfe191bdull, 0x8ddb0559ed451a0cull};
    constexpr int kBlock = 8000;
    static_assert(test::kChainFrames == 6 * kBlock);

    Engine engine;
    size_t next = 0;
    std::vector<int32_t> words;
    words.reserve(static_cast<size_t>(kBlock) * 14);
    int silentFrames = 0;
    for (int block = 0; block < 6; ++block) {
        words.clear();
        for (int f = block * kBlock; f < (block + 1) * kBlock; ++f) {
            while (next < events.size() && events[next].frame == f) test::applyChainEvent(engine, events[next++]);
            Engine::BusFrame out;
            engine.renderFrame(out);
            bool silent = true;
            for (int tone = 0; tone < 6; ++tone) ASSERT_EQ(engine.toneOutput(tone), 0) << "frame " << f;
            for (const auto& bus : out) {
                for (int w : bus) {
                    words.push_back(w);
                    silent = silent && w == 0;
                }
            }
            if (silent) ++silentFrames;
        }
        const uint64_t sum = test::tableChecksum(words.data(), static_cast<int>(words.size()));
        const std::string frames = std::to_string(block * kBlock) + ".." + std::to_string((block + 1) * kBlock - 1);
        if (!test::expectGolden(sum, expected[block], "block " + std::to_string(block) + " (frames " + frames +
                                                          "): " + test::hex64(sum) + ","))
            test::writeFailedRender("chain-block" + std::to_string(block), words, 14, true);
    }
    EXPECT_EQ(next, events.size());
    EXPECT_LT(silentFrames, 100);
}
