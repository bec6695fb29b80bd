/*
 * Builds the plug-in window, restores its theme, size and page, and takes it apart again in a
 * fixed order. The constructor fills the actions table, starts the hit analyser and only then
 * creates the content that uses both; setSize later runs resized, which scales that content to the
 * window. Browser callbacks and theme changes come back into the editor, which alters its state
 * and has the content laid out or repainted. The theme and preview settings are written as they
 * change, the window width when the window closes.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorSettings.h"
#include "editor/KitLoading.h"
#include "editor/PluginEditorContent.h"

#include <cmath>

namespace {

constexpr const char* kThemeKey = "theme";
// Each program keeps its own window width in the shared settings file.
constexpr const char* kWidthKey = tavo::kSingleEdition ? "widthSingle" : "width";
constexpr const char* kPreviewKey = "preview";
constexpr int kTooltipDelayMs = 600;
constexpr int kTimerHz = 30;
constexpr int kLastTouchedIndex = 25;  // tone_pitch: what the readouts show first

}  // namespace

int PluginEditor::defaultWidth(double userAreaHeight) {
    if (userAreaHeight < 0.0) return kDesignWidth;
    const float w = (static_cast<float>(userAreaHeight) - 80.0f) * 1440.0f / 900.0f;
    return std::min(kDesignWidth, static_cast<int>(w));
}

int PluginEditor::clampWidth(int width) { return juce::jlimit(kMinWidth, kMaxWidth, width); }

// Width 1000 gives 625. The division is done in double, so exact halves reach the rounding: 1012
// gives 632.5 and becomes 632, 1004 gives 627.5 and becomes 628.
int PluginEditor::heightFor(int width) {
    return juce::roundToInt(static_cast<double>(width) * kDesignHeight / static_cast<double>(kDesignWidth));
}

PluginEditor::PluginEditor(PluginProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p), context(&p, this), random(1) {
    lookAndFeel.applyTheme();
    random.setSeedRandomly();
    setLookAndFeel(&lookAndFeel);

    context.lastParam = context.param(0, kLastTouchedIndex);
    context.lastChannel = 0;
    context.lastIndex = kLastTouchedIndex;

    fillActions();

    // Placed in the context before the content is built, because the content's components receive
    // that context.
    analyser = std::make_unique<ui::HitAnalyser>();
    analyser->startThread(juce::Thread::Priority::low);
    context.analyser = analyser.get();

    content = std::make_unique<Content>(context, actions, browserHost());
    addAndMakeVisible(*content);
    tooltipWindow = std::make_unique<juce::TooltipWindow>(content.get(), kTooltipDelayMs);

    settings = editorsettings::open();
    settingsMTime = editorsettings::fileTime(editorsettings::file());

    // Registered before the stored theme is set, so that this change can reach themeChanged too.
    ui::theme::addListener(this);
    if (settings != nullptr)
        ui::theme::set(ui::theme::fromKey(settings->getValue(kThemeKey), ui::theme::current()));

    // The browser's preview switch: "preview", on when missing.
    content->browser.previewOn = settings == nullptr || settings->getBoolValue(kPreviewKey, true);

    // Window size: the stored width, else one that fits the display.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const int fallback = defaultWidth(display != nullptr ? display->userArea.getHeight() : -1.0);
    int width = settings != nullptr ? settings->getIntValue(kWidthKey, fallback) : fallback;
    setResizable(true, true);
    width = clampWidth(width);
    // Both heights come from heightFor, so the limits 960 x 600 and 2880 x 1800 agree with the
    // locked ratio.
    setResizeLimits(kMinWidth, heightFor(kMinWidth), kMaxWidth, heightFor(kMaxWidth));
    if (auto* aspect = getConstrainer()) aspect->setFixedAspectRatio(1.6);
    setSize(width, heightFor(width));

    // Tavo Vivor Single always opens on its one page, the channel page.
    page = tavo::kSingleEdition ? 1 : juce::jlimit(0, kPages - 1, processor.page);
    // Writes the corrected page back, so the processor does not keep a number that is out of
    // range.
    processor.page = page;
    content->browserOpen = false;
    content->layout(page);

    startTimerHz(kTimerHz);
    startUpdateCheck();
}

PluginEditor::~PluginEditor() {
    // First, so that a fetch still running is cancelled and nothing is reported
    // to a closing window.
    updateCheck.reset();
    ui::theme::removeListener(this);
    stopTimer();
    // lastWidth stays 0 without a wrapper, so such an editor leaves the stored width alone. The
    // reload comes first because saving writes the whole file: without it, values another window
    // stored meanwhile would be replaced by old copies.
    if (lastWidth > 0 && settings != nullptr) {
        settings->reload();
        settings->setValue(kWidthKey, lastWidth);
        settings->saveIfNeeded();
    }
    // A control may still be held when the window closes; its beginEdit needs the matching
    // endEdit.
    if (editGestureOpen) {
        editGestureOpen = false;
        processor.endEdit();
    }
    juce::PopupMenu::dismissAllActiveMenus();
    if (alertWindow != nullptr) {
        // The box can outlive the editor, since it is deleted only after leaving its modal state,
        // so it must let go of the editor's look and feel first.
        alertWindow->setLookAndFeel(nullptr);
        alertWindow->exitModalState(0);
    }
    // The tooltip window has the content as its parent, and the content's parts can reach the
    // analyser through the context, so users go before what they use.
    tooltipWindow.reset();
    content.reset();
    context.analyser = nullptr;
    analyser.reset();
    // Members are destroyed before the Component base, which would otherwise still refer to a dead
    // lookAndFeel.
    setLookAndFeel(nullptr);
}

void PluginEditor::keepTooltipWindow() {
    // The component under the mouse as JUCE last saw it (no question to the window
    // system); null while the mouse is outside every window of the program.
    const auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const bool over = under != nullptr && (under == this || isParentOf(under));
    if (over && tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow>(content.get(), kTooltipDelayMs);
    else if (!over && tooltipWindow != nullptr && !tooltipWindow->isVisible())
        tooltipWindow.reset();
}

void PluginEditor::paint(juce::Graphics& g) { g.fillAll(ui::theme::palette().bg); }

void PluginEditor::resized() {
    const float s = static_cast<float>(getWidth()) / static_cast<float>(kDesignWidth);
    // The content keeps its design size and is only transformed: a window 2160 wide gives a scale
    // of 1.5.
    if (content != nullptr) content->setTransform(juce::AffineTransform::scale(s));
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined) lastWidth = getWidth();
}

void PluginEditor::themeChanged() {
    // The new colours must be in place before the children are told to read them again.
    lookAndFeel.applyTheme();
    sendLookAndFeelChange();
    repaint();
}

ui::Browser::Host PluginEditor::browserHost() {
    ui::Browser::Host host;
    host.loadKit = [this](int bank, int index) { loadBankKit(bank, index); };
    host.loadSound = [this](const Sound& sound, int channel, int index) {
        if (tavo::kSingleEdition)
            loadSound(sound, channel, index);
        else
            loading::loadSound(processor, sound, channel);
    };
    host.close = [this] { closeBrowser(); };
    host.previewChanged = [this](bool on) { writeSetting(kPreviewKey, on); };
    return host;
}

void PluginEditor::openBrowser(ui::Browser::Tab tab, int channel) {
    content->browserOpen = true;
    // layout reads browserOpen and makes the browser visible. JUCE gives keyboard focus only to a
    // component that is showing, so the focus comes last.
    content->layout(page);
    content->browser.open(tab, channel);
    content->browser.grabKeyboardFocus();
}

void PluginEditor::closeBrowser() {
    if (!content->browserOpen) return;
    processor.stopPreview();
    content->browserOpen = false;
    content->layout(page);
}

void PluginEditor::writeSetting(const juce::String& key, const juce::var& value) {
    if (settings == nullptr) return;
    settingsMTime = editorsettings::write(*settings, key, value);
}

void PluginEditor::startUpdateCheck() {
    newVersion = {};
    // Made even without a wrapper, so that openDownloadPage has an object to call; in that case it
    // is never started.
    updateCheck = std::make_unique<marvikostrel::UpdateCheck>(marvikostrel::kProductId,
                                                              marvikostrel::kCurrentVersion);
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Undefined) return;
    // The checker lives inside the editor and reports on the message thread.
    updateCheck->start([this](const juce::String& version) {
        newVersion = version;
        if (content != nullptr) content->statusStrip.repaint();
    });
}

void PluginEditor::toggleUpdateCheck() {
    marvikostrel::UpdateCheck::toggleEnabled();
    startUpdateCheck();
}
