/*
 * Creates, lays out, draws and refreshes the page for one channel's sound. The constructor makes
 * the controls, resized() gives them fixed places, and paint() draws frames, titles and the
 * channel name around them, taking some positions from controls that resized() has placed.
 * refreshShown() compares the current state with what was last drawn and repaints what changed.
 * The action links work through callbacks in actions or through the processor's undo and redo. In
 * the single edition mute, solo and learn stay null, so code that touches them later tests for
 * that.
 */
#include "editor/ChannelPage.h"

#include "editor/ChannelSetup.h"
#include "plugin/Edition.h"
#include "plugin/HostParams.h"
#include "plugin/PluginProcessor.h"
#include "ui/Context.h"
#include "ui/Tag.h"
#include "ui/Theme.h"
#include "ui/UiText.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Parameter indices that more than one control depends on: the wave decides the tone knobs' labels
// and the page's fallback name, the attack mode decides the label of knob 3.
constexpr int kToneWave = 16;
constexpr int kAttackMode = 4;

// The knobs in order of construction, with the bounds resized() gives them. A null
// label keeps the parameter's short name; the four tone knobs and the attack knob get
// label functions instead.
struct KnobRow {
    // Also the key knobFor() searches by, so no two rows may share an index.
    int param;
    const char* label;
    bool centred;
    juce::Rectangle<int> bounds;
};

// The order is binding: the constructor makes the knobs by their position here, and resized()
// pairs knobs[i] with row i. Inserting a row shifts the index ranges in the constructor and
// kFirstLarge.
const KnobRow kKnobs[] = {
    {25, "PITCH", false, {278, 99, 90, 93}},      {26, "BEND", true, {373, 99, 90, 93}},
    {27, "BEND TIME", false, {468, 99, 90, 93}},  {17, nullptr, false, {562, 99, 90, 93}},
    {19, nullptr, false, {657, 99, 90, 93}},      {18, nullptr, false, {752, 99, 90, 93}},
    {20, nullptr, false, {278, 196, 90, 93}},     {23, "DECAY", false, {373, 196, 90, 93}},
    {24, "DEC LO", false, {468, 196, 90, 93}},    {21, "PUNCH", false, {562, 196, 90, 93}},
    {30, nullptr, false, {865, 156, 120, 124}},   {1, "FREQ", false, {1008, 80, 90, 93}},
    {2, "RES", false, {1104, 80, 90, 93}},        {32, "FILTER ENV", true, {1200, 80, 90, 93}},
    {3, nullptr, false, {1296, 80, 90, 93}},      {6, "DECAY", false, {1008, 177, 90, 93}},
    {7, "DEC LO", false, {1104, 177, 90, 93}},    {28, "LEVEL", false, {278, 480, 100, 101}},
    {29, "TYPE", false, {278, 608, 100, 101}},    {8, "AMOUNT", false, {493, 530, 100, 101}},
    {11, "FREQ", false, {761, 480, 100, 101}},    {10, "GAIN", true, {761, 608, 100, 101}},
    {13, "FEEDBACK", false, {975, 480, 86, 101}}, {14, "AMOUNT", false, {1067, 480, 86, 101}},
    {15, "LEVEL", false, {1190, 480, 110, 101}},  {33, "PAN", true, {1310, 480, 100, 101}},
};
constexpr size_t kFirstLarge = 17;  // knobs from CLICK LEVEL on are drawn at size 58

// Rounds the text width up so that a fraction of a pixel cannot cut the last letter, then adds
// extra for the space around it: a width of 20.3 with 18 extra gives 39.
int boxWidth(const juce::String& text, float size, int extra) {
    return static_cast<int>(std::ceil(ui::label(size, true, 0.045f).getStringWidthFloat(text))) + extra;
}

// A missing parameter counts as sync off. The channel -1 asks for a parameter that is not tied to
// one channel.
bool syncOn(const Context& ctx) {
    auto* sync = ctx.param(-1, tavo::host::kEchoSync);
    return sync != nullptr && Context::valueOf(sync) != 0;
}

}  // namespace

// The lambdas below hold ctx by reference and the processor as a plain pointer, so both must
// outlive the page. The links that use the processor directly do nothing when it is null.
ChannelPage::ChannelPage(Context& ctx, Actions& acts, int ch)
    : context(ctx),
      actions(acts),
      channel(ch),
      browse("Browse sounds", nullptr),
      random(tavo::kSingleEdition ? "Random sound" : "Random channel", nullptr),
      copy("Copy", nullptr),
      paste("Paste", nullptr),
      undo("Undo", nullptr),
      redo("Redo", nullptr),
      readout(ctx),
      wave(ctx, ch, kToneWave),
      sync(ctx, -1, tavo::host::kEchoSync),
      echoDivision(ctx, -1, tavo::host::kEchoDivision),
      echoTempo(ctx, -1, tavo::host::kEchoTempo),
      toneView(ctx, ch),
      noiseView(ctx, ch),
      filterView(ctx, ch) {
    auto* p = ctx.processor;

    // Mute and solo; Tavo Vivor Single has neither.
    if (!tavo::kSingleEdition) {
        mute = std::make_unique<ToggleBox>(ctx, ch, tavo::host::kMute);
        mute->text = "M";
        mute->textHeight = 14.0f;
        solo = std::make_unique<ToggleBox>(ctx, ch, tavo::host::kSolo);
        solo->text = "S";
        solo->textHeight = 14.0f;
        addAndMakeVisible(*mute);
        addAndMakeVisible(*solo);
    }

    // Setup rows and MIDI learn (no learn in Tavo Vivor Single: every note plays it).
    rows = setup::makeRows(p, ch);
    for (auto& row : rows) addAndMakeVisible(*row);
    if (!tavo::kSingleEdition) {
        learn = std::make_unique<ActionText>("Learn", [p, ch] {
            if (p != nullptr) setup::toggleLearn(*p, ch);
        });
        learn->fontSize = 12.0f;
        learn->semibold = true;
        learn->setTooltip("The next note that comes in becomes this channel's note");
        addAndMakeVisible(*learn);
    }

    // Actions.
    browse.action = [this] {
        // The callbacks in actions are tested at the click, so one that is unset just makes its
        // link do nothing. The browse link passes itself along with the channel.
        if (actions.browseSounds) actions.browseSounds(channel, &browse);
    };
    random.action = [this] {
        if (actions.randomChannel) actions.randomChannel(channel);
    };
    copy.action = [this] {
        if (actions.copyChannel) actions.copyChannel(channel);
    };
    paste.action = [this] {
        if (actions.pasteChannel) actions.pasteChannel(channel);
    };
    undo.action = [p] {
        if (p != nullptr) p->undo();
    };
    redo.action = [p] {
        if (p != nullptr) p->redo();
    };
    // Asked of the live stacks each time, so the link follows undo steps made anywhere. Without a
    // processor it is disabled.
    undo.enabled = [p] { return p != nullptr && !p->undoStack.empty(); };
    redo.enabled = [p] { return p != nullptr && !p->redoStack.empty(); };
    browse.setTooltip(tavo::kSingleEdition ? "Hear the sounds and load one"
                                           : "Hear single sounds and load one into this channel");
    random.setTooltip("A new sound drawn from the factory sounds; Level and Pan stay. Undo goes back");
    copy.setTooltip("Copy this channel's sound");
    paste.setTooltip("Paste a copied channel sound here, also from another kit or instance");
    for (auto* a : {&browse, &random, &copy, &paste, &undo, &redo}) {
        a->colour = &Palette::ink;
        addAndMakeVisible(*a);
    }
    addAndMakeVisible(readout);
    wave.label = "WAVE";
    addAndMakeVisible(wave);

    // Knobs of the tone, mix and noise blocks, with the captioned switches between.
    auto waveOf = [&ctx, ch] { return Context::valueOf(ctx.param(ch, kToneWave)); };
    // Adds the knob of one table row together with its special cases. Labels that depend on the
    // wave or the attack mode are functions, because those values can change while the page is
    // open.
    auto makeKnob = [this, &ctx, ch, waveOf](const KnobRow& row) {
        auto* k = knob(row.param, row.param == 30 ? 84.0f : 54.0f);
        k->centred = row.centred;
        if (row.label != nullptr) k->label = row.label;
        const int param = row.param;
        if (param == 17 || param == 19 || param == 18 || param == 20) {
            k->dynamicLabel = [waveOf, param] { return setup::toneKnobLabel(waveOf(), param); };
            // With wave 0, or without a wave parameter, the four tone knobs count as not in use.
            k->inUse = [&ctx, ch] {
                auto* w = ctx.param(ch, kToneWave);
                return w != nullptr && Context::valueOf(w) != 0;
            };
        } else if (param == 3) {
            k->dynamicLabel = [&ctx, ch] {
                // A missing mode parameter is labelled like mode 0.
                auto* m = ctx.param(ch, kAttackMode);
                return setup::attackLabel(m == nullptr ? 0 : Context::valueOf(m));
            };
        } else if (param == 30) {
            k->label = "TONE " + ui::kDot + " NOISE";
        }
    };
    // The makeKnob calls run through kKnobs from 0 to 25 without a gap, broken up just to create
    // the switches in between. Skipping or swapping one would make resized() give the large size
    // to the wrong knobs.
    for (size_t i = 0; i < 10; ++i) makeKnob(kKnobs[i]);
    labelled.push_back(std::make_unique<LabelledSegments>(
        ctx, ch, 22, std::vector<Segments::Seg>{{"EXP", 0, 0}, {"LIN", 1, 1}}, "DECAY TYPE", false));
    makeKnob(kKnobs[10]);

    filterType = std::make_unique<Segments>(
        ctx, ch, 0,
        std::vector<Segments::Seg>{{"LP12", 0, 0}, {"LP24", 1, 1}, {"BP6", 2, 2}, {"BP12", 3, 3},
                                   {"HP12", 4, 4}, {"HP24", 5, 5}, {"HPHC", 6, 6}});
    addAndMakeVisible(*filterType);
    for (size_t i = 11; i < 17; ++i) makeKnob(kKnobs[i]);
    labelled.push_back(std::make_unique<LabelledSegments>(
        ctx, ch, 4,
        std::vector<Segments::Seg>{{"AD", 0, 0}, {"LFO1", 1, 1}, {"LFO2", 2, 2}, {"LFO3", 3, 3}, {"CLAP", 4, 12}},
        "MODE", true));
    // back() is the MODE switch pushed just above, so this has to come before the next push_back.
    labelled.back()->segments.setPadding(14.0f);
    labelled.push_back(std::make_unique<LabelledSegments>(
        ctx, ch, 5, std::vector<Segments::Seg>{{"EXP", 0, 0}, {"LIN", 1, 1}, {"GATE", 2, 2}}, "DECAY TYPE", true));

    // The lower blocks.
    makeKnob(kKnobs[17]);
    makeKnob(kKnobs[18]);
    distType = std::make_unique<Segments>(
        ctx, ch, 9, std::vector<Segments::Seg>{{"DRIVE", 0, 0}, {"S&H", 1, 1}, {"RING", 2, 2}});
    addAndMakeVisible(*distType);
    for (size_t i = 19; i < 24; ++i) makeKnob(kKnobs[i]);
    sync.text = "SYNC";
    sync.textHeight = 14.0f;
    echoDivision.textHeight = 16.0f;
    echoTempo.textHeight = 16.0f;
    // Division and tempo take turns: with sync on the division is in use, with sync off the tempo,
    // so at any moment one of the two is in use and the other is not.
    echoDivision.inUse = [&ctx] { return syncOn(ctx); };
    echoTempo.inUse = [&ctx] { return !syncOn(ctx); };
    addAndMakeVisible(sync);
    addAndMakeVisible(echoDivision);
    addAndMakeVisible(echoTempo);
    makeKnob(kKnobs[24]);
    makeKnob(kKnobs[25]);
    labelled.push_back(std::make_unique<LabelledSegments>(
        ctx, ch, 31, std::vector<Segments::Seg>{{"OFF", 0, 0}, {"ON", 1, 1}}, "MUTE GROUP", true));

    // The captioned switches were merely collected so far and become children here; one pushed
    // after this loop would not be shown.
    for (auto& l : labelled) addAndMakeVisible(*l);
    addAndMakeVisible(toneView);
    addAndMakeVisible(noiseView);
    addAndMakeVisible(filterView);

    undo.refresh();
    redo.refresh();
}

// The destructor body runs before the members and the base class go, so an open name editor is
// removed while the page it was opened on still exists.
ChannelPage::~ChannelPage() { nameEntry.editor.reset(); }

// Tries 120, 116, 112 and so on down to 52 and takes the first size at which the text fits
// kBigCodeWidth. When even 52 is too wide it settles for 48 without measuring. The font and
// spacing must match those paint() uses for the code, or the measured width would not hold.
float ChannelPage::bigCodeSize(const juce::String& text) {
    for (float size = 120.0f; size >= 52.0f; size -= 4.0f)
        if (ui::display(size, -0.02f).getStringWidthFloat(text) <= kBigCodeWidth) return size;
    return 48.0f;
}

// knobs owns the new knob. The returned pointer stays good when the vector grows, as the vector
// moves the owning pointers and not the knobs.
Knob* ChannelPage::knob(int index, float size) {
    knobs.push_back(std::make_unique<Knob>(context, channel, index, size));
    auto* k = knobs.back().get();
    addAndMakeVisible(*k);
    return k;
}

// Searches by parameter index, not by position, and gives null when no knob has it; labelledFor()
// does the same for the captioned switches.
Knob* ChannelPage::knobFor(int index) const {
    for (auto& k : knobs)
        if (k->index == index) return k.get();
    return nullptr;
}

LabelledSegments* ChannelPage::labelledFor(int index) const {
    for (auto& l : labelled)
        if (l->segments.index == index) return l.get();
    return nullptr;
}

// Lines the link up with the first setup row, so the rows must have their bounds already. The
// width depends on the text, which is why refreshShown() calls this again when the text changes.
void ChannelPage::placeLearn() {
    if (learn == nullptr || rows.empty()) return;
    learn->setBounds(108, rows.front()->getY(), learn->preferredWidth() + 4, 18);
}

void ChannelPage::resized() {
    if (mute != nullptr) {
        mute->setBounds(28, 172, boxWidth("M", 14.0f, 18), 20);
        if (solo != nullptr) solo->setBounds(mute->getRight() + 6, 172, boxWidth("S", 14.0f, 18), 20);
    }
    // Rows are 18 high at a pitch of 23, which leaves 5 between them.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds(28, rowsTop() + 23 * static_cast<int>(i), 204, 18);
    placeLearn();
    // The action links hang below the last setup row, so their place follows the number of rows.
    // With 3 rows Y is rowsTop() + 69, and the links stand 14, 39, 64 and 89 below that.
    const int Y = rowsTop() + 23 * static_cast<int>(rows.size());
    browse.setBounds(28, Y + 14, browse.preferredWidth(), 18);
    random.setBounds(28, Y + 39, random.preferredWidth(), 18);
    copy.setBounds(28, Y + 64, copy.preferredWidth(), 18);
    // The gap of 16 to the link on the left is the width paint() gives the dot between them; the
    // same holds for redo. Change both together.
    paste.setBounds(copy.getRight() + 16, Y + 64, paste.preferredWidth(), 18);
    undo.setBounds(28, Y + 89, undo.preferredWidth(), 18);
    redo.setBounds(undo.getRight() + 16, Y + 89, redo.preferredWidth(), 18);
    readout.setBounds(28, 633, 204, 115);
    wave.setBounds(278, 43, 563, 42);

    // Sizes go by position and bounds by parameter index. Both reach the same knob as long as the
    // constructor keeps the table's order. The size and heights are set before setBounds(), so the
    // knob already has them when it is laid out.
    for (size_t i = 0; i < knobs.size() && i < std::size(kKnobs); ++i) {
        if (i >= kFirstLarge) {
            knobs[i]->size = 58.0f;
            knobs[i]->labelHeight = 14.0f;
            knobs[i]->valueHeight = 16.0f;
        }
        if (auto* k = knobFor(kKnobs[i].param)) k->setBounds(kKnobs[i].bounds);
    }
    // Fills the place the knob table leaves free in the second row of the tone block, right of
    // PUNCH.
    if (auto* l = labelledFor(22)) l->setBounds(657, 196, 90, 93);
    toneView.setBounds(278, 304, 563, 124);
    filterType->setBounds(1008, 43, static_cast<int>(std::ceil(filterType->frameWidth())), 24);
    if (auto* l = labelledFor(4)) l->setBounds(1206, 177, 216, 44);
    if (auto* l = labelledFor(5)) l->setBounds(1206, 227, 216, 44);
    noiseView.setBounds(1008, 304, 222, 124);
    filterView.setBounds(1244, 304, 178, 124);

    // Text height and padding are set before frameWidth() is asked, as the bounds are taken from
    // its answer.
    distType->textHeight = 14.0f;
    distType->setPadding(20.0f);
    distType->setBounds(493, 484, static_cast<int>(std::ceil(distType->frameWidth())), 26);
    sync.setBounds(975, 634, boxWidth("SYNC", 14.0f, 16), 24);
    echoDivision.setBounds(sync.getRight() + 8, 637, 48, 20);
    echoTempo.setBounds(echoDivision.getRight() + 6, 637, 70, 20);
    if (auto* l = labelledFor(31)) {
        l->captionHeight = 14.0f;
        l->segments.textHeight = 14.0f;
        l->segments.setPadding(22.0f);
        l->setBounds(1190, 616, 140, 48);
        // setBounds() calls resized() just when the size changes, so this call makes the new
        // caption height and padding count even if the bounds stay the same.
        l->resized();
    }
}

// The stored channel name in capitals, or the wave's name when it is empty, the channel is out of
// range or there is no processor. The range test comes before the array access.
juce::String ChannelPage::shownName() const {
    juce::String name;
    if (context.processor != nullptr && channel >= 0 && channel < PluginProcessor::kExposedChannels)
        name = context.processor->channelNames[static_cast<size_t>(channel)].toUpperCase();
    if (name.isEmpty()) name = uitext::waveName(Context::valueOf(context.param(channel, kToneWave)));
    return name;
}

// Draws the right and bottom edges alone, since a neighbour or the page supplies the other two;
// full frames would double the lines. An area from 260 to 860 gets its right line at x 859, inside
// the area.
void ChannelPage::block(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                        const juce::String& subtitle) const {
    const auto& pal = ui::theme::palette();
    g.setColour(pal.line);
    g.fillRect(area.getRight() - 1.0f, area.getY(), 1.0f, area.getHeight());
    g.fillRect(area.getX(), area.getBottom() - 1.0f, area.getWidth(), 1.0f);
    // The title is inset by 18 on both sides, hence 36 off the width; the maximum keeps a narrow
    // area from giving a negative width.
    const juce::Rectangle<float> t(area.getX() + 18.0f, area.getY() + 14.0f, std::max(0.0f, area.getWidth() - 36.0f),
                                   14.0f);
    g.setColour(pal.ink);
    ui::drawText(g, title, t, ui::display(13.0f, 0.08f), juce::Justification::centredLeft);
    if (subtitle.isNotEmpty()) {
        g.setColour(pal.inkDim);
        // The first 80 of the line are left to the title, and the subtitle is set flush right in
        // the rest.
        ui::drawText(g, subtitle, {t.getX() + 80.0f, t.getY(), std::max(0.0f, t.getWidth() - 80.0f), 14.0f},
                     ui::label(15.0f, true, 0.06f), juce::Justification::centredRight);
    }
}

void ChannelPage::paint(juce::Graphics& g) {
    const auto& pal = ui::theme::palette();
    const bool muted = silenced(context, channel);
    const juce::Colour bg = muted ? pal.bgMuted : pal.bg;
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    g.fillAll(bg);
    g.setColour(pal.ink);
    g.fillRect(0.0f, 0.0f, W, 2.0f);
    g.setColour(pal.line);
    g.fillRect(259.0f, 2.0f, 1.0f, H - 2.0f);

    // The hit mark lasts until the time stored for the channel. Its strip, 6 high from y 2 across
    // the left column, is the very area refreshShown() repaints for a flash, so the two must
    // change together. The index is checked first because hitUntilMs is read by channel.
    if (channel >= 0 && channel < 6 && context.hitUntilMs[channel] > juce::Time::getMillisecondCounterHiRes()) {
        g.setColour(pal.ink);
        g.fillRect(0.0f, 2.0f, 259.0f, 6.0f);
    }
    if (tavo::kSingleEdition) {
        // The one channel needs no number: its wave's code stands there instead.
        const juce::String code = uitext::waveCode(Context::valueOf(context.param(channel, kToneWave)));
        g.setColour(pal.ink);
        g.setFont(ui::display(bigCodeSize(code), -0.02f));
        g.drawSingleLineText(code, 24, 124);
    } else {
        g.setColour(muted ? pal.inkMuted : pal.ink);
        g.setFont(ui::display(120.0f, -0.02f));
        g.drawSingleLineText(juce::String(channel + 1), 24, 124);
    }

    const juce::String tag = stateTag(context, channel);
    // The tag stands to the right of the solo box and takes its place from it, so without a solo
    // box there is no tag. Its width is the measured text plus 12.
    if (tag.isNotEmpty() && solo != nullptr) {
        const float w = std::ceil(ui::label(11.5f, true, 0.08f).getStringWidthFloat(tag)) + 12.0f;
        ui::drawTag(g, {static_cast<float>(solo->getRight() + 6), static_cast<float>(solo->getY() + 1), w, 18.0f},
                    tag, bg, tag != "SILENT", &Palette::ink, &Palette::line);
    }
    g.setColour(pal.ink);
    ui::drawText(g, shownName(), nameArea(), ui::label(24.0f, true, 0.08f), juce::Justification::centredLeft);

    // 0x99 is 153 of 255, so the dots are drawn at 60 percent opacity.
    g.setColour(pal.inkDim.withAlpha(static_cast<juce::uint8>(0x99)));
    const auto dotFont = ui::label(14.0f, false, 0.045f);
    ui::drawText(g, ui::kDot, {static_cast<float>(copy.getRight()), static_cast<float>(copy.getY()), 16.0f, 18.0f},
                 dotFont, juce::Justification::centred);
    ui::drawText(g, ui::kDot, {static_cast<float>(undo.getRight()), static_cast<float>(undo.getY()), 16.0f, 18.0f},
                 dotFont, juce::Justification::centred);

    block(g, {260.0f, 2.0f, 600.0f, 440.0f}, "TONE", "BODY OF THE SOUND");
    g.setColour(pal.line);
    // The MIX column is drawn by hand because its title is centred, which block() does not do. Its
    // lines continue those of the TONE block: the right edge at 989 and the bottom at 441, from
    // 860 to 990.
    g.fillRect(989.0f, 2.0f, 1.0f, 440.0f);
    g.fillRect(860.0f, 441.0f, 130.0f, 1.0f);
    g.setColour(pal.ink);
    ui::drawText(g, "MIX", {860.0f, 128.0f, 130.0f, 16.0f}, ui::display(13.0f, 0.08f), juce::Justification::centred);
    block(g, {990.0f, 2.0f, 450.0f, 440.0f}, "NOISE", "SNARE WIRES, HATS, CLAPS");
    // The lower blocks share 1180 pixels in 11 units of about 107.3, and the units in the table
    // add up to 11. CLICK with 2 units runs from 260 to about 474.5, and OUTPUT ends at 1440.
    // Changing one block's units means taking them from another.
    const float unit = 1180.0f / 11.0f;
    float x = 260.0f;
    const std::pair<const char*, float> lower[] = {{"CLICK", 2.0f}, {"DIST", 2.5f}, {"EQ", 2.0f}, {"ECHO", 2.0f},
                                                   {"OUTPUT", 2.5f}};
    for (const auto& [title, units] : lower) {
        float w = units * unit;
        // One pixel more moves the right line of the last block from x 1439 to 1440. x still
        // advances by the plain width.
        if (juce::String(title) == "OUTPUT") w += 1.0f;
        block(g, {x, 442.0f, w, 321.0f}, title, {});
        x += units * unit;
    }

    g.setColour(pal.inkDim);
    ui::drawText(g, "TEMPO " + ui::kDot + " ALL CHANNELS",
                 {static_cast<float>(sync.getX()), static_cast<float>(sync.getY() - 26), 180.0f, 17.0f}, dotFont,
                 juce::Justification::centredLeft);
}

// Opens the channel menu for a menu click on the name. A drag that ends there does not count, and
// neither does a click while the name is being edited.
void ChannelPage::mouseUp(const juce::MouseEvent& e) {
    if (!e.mods.isPopupMenu() || e.mouseWasDraggedSinceMouseDown()) return;
    if (!nameArea().contains(e.position) || nameEntry.isOpen()) return;
    if (actions.channelMenu) actions.channelMenu(channel, this);
}

// Menu-button double clicks are left out, as mouseUp() already answers that button. The editor
// opens at text size 24, the size paint() draws the name in.
void ChannelPage::mouseDoubleClick(const juce::MouseEvent& e) {
    if (e.mods.isPopupMenu() || !nameArea().contains(e.position)) return;
    nameEntry.open(*this, {24, 134, 212, 30}, 24.0f, context, channel);
}

// The page is one component, so the mouse position decides whether the name's tip applies;
// elsewhere the empty text shows none. The area is written out in numbers, x 28 to 231 and y 136
// to 161, and has to follow if the name moves.
juce::String ChannelPage::getTooltip() {
    const auto pos = getMouseXYRelative();
    if (pos.x >= 28 && pos.x < 232 && pos.y >= 136 && pos.y < 162) return "Double-click to rename the channel";
    return {};
}

// now must come from the same clock as paint() uses, juce::Time::getMillisecondCounterHiRes(),
// because both compare it with hitUntilMs.
void ChannelPage::refreshShown(double now) {
    for (auto& row : rows) row->refresh();
    readout.refresh();
    if (learn != nullptr && context.processor != nullptr) {
        const bool waiting = context.processor->learnChannel.load() == channel;
        // The text is compared as well as the flag, so the link is also put right when its text
        // differs from the state while learnShown does not.
        if (waiting != learnShown || learn->text != (waiting ? "Waiting" : "Learn")) {
            learnShown = waiting;
            learn->text = waiting ? "Waiting" : "Learn";
            learn->colour = waiting ? &Palette::ink : &Palette::inkDim;
            placeLearn();
            learn->repaint();
        }
    }
    undo.refresh();
    redo.refresh();
    toneView.refresh();
    noiseView.refresh();
    filterView.refresh();

    const bool muted = silenced(context, channel);
    const bool flash = channel >= 0 && channel < 6 && context.hitUntilMs[channel] > now;
    // Gathers the texts paint() draws from changing state. The wave name is added on its own
    // because a named channel hides it from shownName(), yet the single edition still draws the
    // wave's code in large type.
    const juce::String key = shownName() + "|" + uitext::waveName(Context::valueOf(context.param(channel, kToneWave))) +
                             "|" + stateTag(context, channel);
    // Muting changes the background and the key changes texts, so either one repaints the whole
    // page. That covers the hit strip too, which is why lastFlash is stored here as well;
    // otherwise the next call could repaint the strip again for nothing.
    if (muted != lastMuted || key != lastKey) {
        lastMuted = muted;
        lastFlash = flash;
        lastKey = key;
        repaint();
    } else if (flash != lastFlash) {
        lastFlash = flash;
        // Repaints the hit strip alone, so a played note does not redraw the page. From y 2 the
        // height is 8 - 2 = 6 on a page at least 8 high.
        repaint(0, 2, std::min(getWidth(), 259), std::min(getHeight(), 8) - 2);
    }
}

}  // namespace ui
