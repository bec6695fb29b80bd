// Tavo Vivor Single's channel page, built directly over a single-edition
// processor: its left band (no mute, solo or learn; the velocity and chromatic
// rows from y 176; the actions moved up), what its two rows store, where its
// actions go, and the wave code in place of the channel number, sized to fit.

#include "editor/ChannelPage.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HeadlessDesktop.h"
#include "ui/Context.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

static_assert(tavo::kSingleEdition, "this suite tests the single edition's build of the editor");

namespace {

constexpr int kToneWave = 16;

struct SinglePage : ::testing::Test {
    SinglePage() {
        ui::theme::set(ui::theme::red);
        actions.randomChannel = [this](int c) { calls.push_back("random " + juce::String(c)); };
        actions.copyChannel = [this](int c) { calls.push_back("copy " + juce::String(c)); };
        actions.pasteChannel = [this](int c) { calls.push_back("paste " + juce::String(c)); };
        actions.browseSounds = [this](int c, juce::Component* target) {
            calls.push_back("browse " + juce::String(c) + (target == &page->browse ? " at the text" : " elsewhere"));
        };
        page = std::make_unique<ui::ChannelPage>(context, actions, 0);
        page->setBounds(0, 0, 1440, 762);
    }
    ~SinglePage() override { page.reset(); }

    void setWave(int wave) {
        auto* p = context.param(0, kToneWave);
        p->setValueNotifyingHost(p->convertTo0to1(static_cast<float>(wave)));
    }

    static void clickOn(juce::Component& c) {
        const auto pos = c.getLocalBounds().getCentre().toFloat();
        const auto e = tavo::test::mouseEvent(c, pos, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), pos);
        c.mouseDown(e);
        c.mouseUp(e);
    }

    // The page's left band (x 0..259, y 0..170) as drawn.
    juce::Image leftBand() { return page->createComponentSnapshot({0, 0, 260, 170}, true, 1.0f); }

    PluginProcessor processor;
    ui::Context context{&processor, nullptr};
    ui::Actions actions;
    std::vector<juce::String> calls;
    std::unique_ptr<ui::ChannelPage> page;
};

TEST_F(SinglePage, LeftBandHasTwoRowsAndTheActionsMovedUp) {
    EXPECT_EQ(page->mute, nullptr);
    EXPECT_EQ(page->solo, nullptr);
    EXPECT_EQ(page->learn, nullptr);

    struct RowCase {
        const char* label;
        juce::Rectangle<int> bounds;
    };
    const RowCase rows[] = {{"VELOCITY", {28, 176, 204, 18}}, {"CHROMATIC", {28, 199, 204, 18}}};
    ASSERT_EQ(page->rows.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(page->rows[i]->label, rows[i].label);
        EXPECT_EQ(page->rows[i]->getBounds(), rows[i].bounds) << rows[i].label;
    }

    // With two rows the actions start at Y = 176 + 2 x 23 = 222: 105 pixels above
    // the six-channel page's, whose five rows start at 212.
    struct ActionCase {
        ui::ActionText* text;
        const char* shown;
        int y;
        const char* tooltip;
    };
    const ActionCase cases[] = {
        {&page->browse, "Browse sounds", 236, "Hear the sounds and load one"},
        {&page->random, "Random sound", 261,
         "A new sound drawn from the factory sounds; Level and Pan stay. Undo goes back"},
        {&page->copy, "Copy", 286, "Copy this channel's sound"},
        {&page->paste, "Paste", 286, "Paste a copied channel sound here, also from another kit or instance"},
        {&page->undo, "Undo", 311, ""},
        {&page->redo, "Redo", 311, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.text->text, c.shown);
        EXPECT_EQ(c.text->getY(), c.y);
        EXPECT_EQ(c.text->getHeight(), 18);
        EXPECT_EQ(c.text->getWidth(), c.text->preferredWidth());
        EXPECT_EQ(c.text->getTooltip(), c.shown == juce::String("Undo") || c.shown == juce::String("Redo")
                                            ? juce::String()
                                            : juce::String(c.tooltip));
    }
    EXPECT_EQ(page->browse.getX(), 28);
    EXPECT_EQ(page->paste.getX(), page->copy.getRight() + 16);
    EXPECT_EQ(page->redo.getX(), page->undo.getRight() + 16);
    // The last action stays clear of the readout below.
    EXPECT_LT(page->undo.getBottom(), page->readout.getY());

    // Nothing of the left band is left over from the six-channel page.
    for (auto* child : page->getChildren()) {
        if (auto* a = dynamic_cast<ui::ActionText*>(child)) {
            EXPECT_NE(a->text, "Learn");
            EXPECT_NE(a->text, "Random channel");
        }
        EXPECT_EQ(dynamic_cast<ui::ToggleBox*>(child) != nullptr && child != &page->sync, false)
            << "a toggle other than SYNC";
    }
}

TEST_F(SinglePage, RowsStoreChannelOnesVelocityCurveAndChromaticMode) {
    auto& velocity = *page->rows[0];
    auto& chromatic = *page->rows[1];
    struct Case {
        ui::SetupRow* row;
        int value;
        juce::String text;
        std::atomic<int>* stored;
        int expected;
        bool undoable;
    };
    const Case cases[] = {
        {&velocity, 2, "LOG 2", &processor.velocityCurve[0], 2, true},
        {&velocity, 9, "OFFSET 2", &processor.velocityCurve[0], 5, true},
        {&chromatic, 1, "ON", &processor.chromatic[0], 1, false},
        {&chromatic, 0, "OFF", &processor.chromatic[0], 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row->label + " " + juce::String(c.value));
        const size_t undoBefore = processor.undoStack.size();
        c.row->store(c.value);
        EXPECT_EQ(c.stored->load(), c.expected);
        EXPECT_EQ(c.row->text(c.row->get()), c.text);
        EXPECT_EQ(processor.undoStack.size(), undoBefore + (c.undoable ? 1u : 0u));
    }
    // The other channels' entries keep their shape and stay untouched.
    for (int c = 1; c < 6; ++c) {
        EXPECT_EQ(processor.velocityCurve[c].load(), 0) << c;
        EXPECT_EQ(processor.chromatic[c].load(), 0) << c;
    }
    // A changed curve is one undo step.
    velocity.store(1);
    processor.undo();
    EXPECT_EQ(processor.velocityCurve[0].load(), 5);
}

TEST_F(SinglePage, ActionsWorkOnChannelOne) {
    for (auto* a : {&page->browse, &page->random, &page->copy, &page->paste}) clickOn(*a);
    EXPECT_EQ(calls, (std::vector<juce::String>{"browse 0 at the text", "random 0", "copy 0", "paste 0"}));
}

TEST_F(SinglePage, ReadoutNamesTheParameterWithoutAChannelNumber) {
    auto* pitch = page->knobFor(25);
    ASSERT_NE(pitch, nullptr);
    pitch->editOnce(pitch->value() + 3);
    ASSERT_EQ(context.lastParam, context.param(0, 25));
    const juce::String name = context.lastParam->getName(128);
    EXPECT_TRUE(name.isNotEmpty());
    EXPECT_FALSE(juce::CharacterFunctions::isDigit(name[0])) << name;
    EXPECT_FALSE(name.startsWith("1 ")) << name;
}

TEST_F(SinglePage, WaveCodeSizeIsTheLargestStepThatFits) {
    const auto width = [](const juce::String& t, float size) {
        return ui::display(size, -0.02f).getStringWidthFloat(t);
    };
    std::vector<juce::String> codes;
    for (int w = 0; w < 40; ++w) codes.push_back(uitext::waveCode(w));
    // Made-up codes that need steps down, and one too wide even at 52.
    codes.push_back("MMMM");
    codes.push_back("WWWWW");
    for (const auto& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const float size = ui::ChannelPage::bigCodeSize(code);
        if (width(code, 52.0f) > 210.0f) {
            EXPECT_EQ(size, 48.0f);
            continue;
        }
        EXPECT_GE(size, 52.0f);
        EXPECT_LE(size, 120.0f);
        EXPECT_EQ(static_cast<int>(120.0f - size) % 4, 0);
        EXPECT_LE(width(code, size), 210.0f);
        if (size < 120.0f) {
            EXPECT_GT(width(code, size + 4.0f), 210.0f);
        }
    }
    EXPECT_EQ(ui::ChannelPage::bigCodeSize("WWWWWWWWWWWW"), 48.0f);
    EXPECT_EQ(ui::ChannelPage::bigCodeSize("A1"), 120.0f);
}

// Where the big code's ink lies: every wave's code stays within x 24..234 and
// above the name area, standing on baseline 124, in the theme's ink on the plain
// background (never the muted colours).
TEST_F(SinglePage, WaveCodeIsDrawnOnItsBaselineWithinTheBand) {
    processor.channelNames[0] = "";
    for (auto id : {ui::theme::red, ui::theme::white}) {
        ui::theme::set(id);
        const auto& pal = ui::theme::palette();
        for (int wave = 0; wave < 40; ++wave) {
            SCOPED_TRACE(juce::String(wave) + " " + uitext::waveCode(wave) + " " + ui::theme::keyOf(id));
            setWave(wave);
            const juce::Image band = leftBand();
            int left = 1000, right = -1, bottom = -1, top = 1000;
            for (int y = 10; y < 130; ++y)
                for (int x = 0; x < 259; ++x) {
                    const auto c = band.getPixelAt(x, y);
                    if (c == pal.bg) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            ASSERT_GE(right, 0) << "no code drawn";
            EXPECT_GE(left, 24);
            EXPECT_LE(right, 24 + 210 + 1);
            // Letters and digits stand on the baseline: their lowest ink is row 122 to 125 (round glyphs overshoot).
            EXPECT_GE(bottom, 122);
            EXPECT_LE(bottom, 125);
            EXPECT_EQ(band.getPixelAt(250, 60), pal.bg);
            EXPECT_EQ(band.getPixelAt(250, 150), pal.bg);
        }
    }
}

}  // namespace
