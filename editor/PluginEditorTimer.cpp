// The editor's one 30 Hz refresh. Each tick reads the processor's atomics and host
// parameters without a lock, updates what the strip and the header draw from, and
// repaints a component only when what it shows has changed: the strip by comparing a
// whole snapshot, the header by four values. Once a second it also looks at the file
// time of "Interface.settings", so a theme chosen in another editor or in the other
// program shows within about a second.

#include "editor/EditorSettings.h"
#include "editor/PluginEditor.h"
#include "editor/PluginEditorContent.h"
#include "ui/ParamControl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kPollTicks = 30;     // a settings poll every 30th tick
constexpr double kFlashMs = 110.0;      // a hit lights its channel this long
constexpr double kClipMs = 1500.0;      // a clip lights the clip light this long
constexpr float kMeterRangeDb = 48.0f;  // the meters show -48 dB..0 dB
constexpr float kMeterFall = 0.03f;     // per tick
constexpr float kLevelReference = 50.0f;
constexpr int kLevelIndex = 15;         // tavo::Param::level

// A peak (full scale 1.0) as a meter position 0..1 over the last 48 dB.
float meterTarget(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return std::clamp((20.0f * std::log10(v) + kMeterRangeDb) / kMeterRangeDb, 0.0f, 1.0f);
}

// Whether c and every parent up to root are visible (what isShowing would say for a
// showing root).
bool visibleWithin(const juce::Component& c, const juce::Component& root) {
    for (const juce::Component* p = &c; p != nullptr; p = p->getParentComponent()) {
        if (p == &root) return true;
        if (!p->isVisible()) return false;
    }
    return false;
}

// Whether c and every parent are visible and the top one is on the desktop: what
// Component::isShowing says, without its question whether the window is minimised,
// which is a round trip to the X server. A minimised window is refreshed like an
// open one (as the strip, the header and the pages are): only what changed repaints.
bool onScreen(const juce::Component& c) {
    const juce::Component* p = &c;
    for (; p->getParentComponent() != nullptr; p = p->getParentComponent())
        if (!p->isVisible()) return false;
    return p->isVisible() && p->isOnDesktop();
}

}  // namespace

void PluginEditor::timerCallback() {
    // Mute and solo are read once per channel for the whole tick.
    const ui::Context::TickScope tick(context);

    // 1. Settings poll.
    if (ticks++ >= kPollTicks - 1 && settings != nullptr) {
        ticks = 0;
        const int64_t t = editorsettings::fileTime(editorsettings::file());
        if (t != settingsMTime) {
            settingsMTime = t;
            settings->reload();
            ui::theme::set(ui::theme::fromKey(settings->getValue("theme"), ui::theme::current()));
        }
    }

    auto& strip = content->statusStrip;
    const double now = juce::Time::getMillisecondCounterHiRes();

    // 2. Hits and meters; Tavo Vivor Single shows channel 1 alone, and its
    // strip keeps the meters of channels 2 to 6 at 0.
    for (int c = 0; c < PluginProcessor::kExposedChannels; ++c) {
        const int hits = processor.hitCount[c].load();
        if (hits != strip.lastHits[c]) {
            strip.lastHits[c] = hits;
            context.hitUntilMs[c] = now + kFlashMs;
        }
        const float peak = processor.meter[c].exchange(0.0f);
        const float level = static_cast<float>(ui::Context::valueOf(context.param(c, kLevelIndex))) / kLevelReference;
        const float v = ui::silenced(context, c) ? 0.0f : level * level * peak;
        strip.meters[c] = std::max(strip.meters[c] - kMeterFall, meterTarget(v));
    }
    const float mainPeak = processor.meter[PluginProcessor::kChannels].exchange(0.0f);
    strip.masterMeter = std::max(strip.masterMeter - kMeterFall, meterTarget(mainPeak));
    if (processor.clipped.exchange(false)) strip.clipUntil = now + kClipMs;

    // 3. The strip's snapshot.
    ui::StatusStrip::Shown shown;
    for (int c = 0; c < PluginProcessor::kExposedChannels; ++c) {
        const auto ci = static_cast<size_t>(c);
        shown.flash[ci] = context.hitUntilMs[c] > now;
        shown.muted[ci] = ui::silenced(context, c);
        shown.tags[ci] = ui::stateTag(context, c);
        shown.meters[ci] = strip.meters[c];
    }
    shown.master = strip.masterMeter;
    shown.clip = strip.clipUntil > now;
    shown.page = actions.page ? actions.page() : 0;
    if (!(shown == strip.shown)) {
        strip.shown = shown;
        strip.repaint();
    }

    // 4. The header.
    auto& header = content->header;
    const juce::String name = actions.kitName();
    const juce::String title = actions.kitTitle();
    const bool changed = actions.kitChanged();
    const int shownPage = actions.page();
    if (name != header.shownName || title != header.shownTitle || changed != header.shownChanged ||
        shownPage != header.shownPage) {
        header.shownName = name;
        header.shownTitle = title;
        header.shownChanged = changed;
        header.shownPage = shownPage;
        header.repaint();
    }

    // The browser follows the processor's kit while it is shown; the page that shows
    // refreshes its own texts, views and repaint keys.
    if (content->browserOpen) content->browser.refresh();
    if (content->kitPage != nullptr && content->kitPage->isVisible()) content->kitPage->refreshShown(now);
    for (auto& channelPage : content->channelPages)
        if (channelPage->isVisible()) channelPage->refreshShown(now);

    // 5. Every parameter control that is showing (hidden pages are skipped).
    // Whether the window shows is asked once, and without the window system (see
    // onScreen); below the editor visibility alone decides.
    const bool windowShowing = onScreen(*this);
    for (auto* control : context.controls)
        if (windowShowing && visibleWithin(*control, *this)) control->refresh();

    // 6. Previews the audio thread has finished are freed on this thread.
    processor.collectPreviews();

    keepTooltipWindow();
}
