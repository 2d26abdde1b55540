/*
 * Builds the plug-in window, scales it and keeps its controls in step with the processor. The
 * constructor adds and binds the controls, picks a first size and then starts a timer; each tick
 * pulls from the processor what the parameter attachments don't cover. Everything is laid out on a
 * 1000 x 650 design, and resized() derives one scale from the width and hands it to the controls,
 * the layout and the picture. Paint draws a cached background, rendered again only when the size
 * or the display's pixel scale changes.
 */
#include "editor/HalyardEditor.h"

#include "editor/Background.h"
#include "editor/ControlTable.h"
#include "editor/Layout.h"
#include "editor/Palette.h"
#include "editor/ParameterBinding.h"
#include "processor/HalyardProcessor.h"
#include "processor/ParameterIds.h"
#include "state/StateProperties.h"

namespace param = halyard::param;

namespace
{
const char* const makerWebSite = VELMORA_WEBSITE;

constexpr int defaultWidth = 1000;
constexpr int smallestWidth = 500;
constexpr int largestWidth = 2000;
// Percentages of the default width, in ascending order. The menu's item IDs are positions in this
// list plus one.
constexpr std::array<int, 6> windowSizes { 50, 75, 100, 125, 150, 200 };
// Index of prePlusKnob in extraKnobs and in the control table; the three must change together.
constexpr size_t prePlusPosition = 3;

// Rounds position and size separately, so a right edge can differ by a pixel from the rounded true
// edge: x 101 and width 50 at scale 0.75 give 76 and 38, ending at 114, while 151 * 0.75 rounds to
// 113.
juce::Rectangle<int> scaledBounds (juce::Rectangle<float> area, float scale)
{
    return { juce::roundToInt (area.getX() * scale), juce::roundToInt (area.getY() * scale),
             juce::roundToInt (area.getWidth() * scale), juce::roundToInt (area.getHeight() * scale) };
}
} // namespace

HalyardEditor::HalyardEditor (HalyardProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow),
      halyardProcessor (processorToShow),
      machinePanel (processorToShow.parameters),
      presetBar (processorToShow)
{
    machinePanel.addTo (*this);
    setUpExtraKnobs();
    setUpBottomRow();
    presetBar.addTo (*this);
    setUpWindowSizeButton();
    setUpMixLockAndMeters();

    setOpaque (true);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (1000.0 / 650.0);
    // Setting the size runs resized(), which lays out the controls added above.
    resizeKeepingStoredWidth (initialWidth());

    // One refresh before the timer starts, so the first paint already shows the processor's state;
    // it also makes the first PRE+ binding.
    refreshTick();
    startTimer (33);

    // Comes last because GuestFocus walks the children that exist at this moment; a control added
    // later would keep its own focus settings.
    if (isPluginWindow())
        guestFocus.emplace (*this);
}

// A width stored with the project wins. Without one, a plug-in window follows the display's DPI
// until the host gives a scale of its own (see setScaleFactor).
int HalyardEditor::initialWidth()
{
    // A missing property reads as 0, which fails the range check like any other width outside
    // 500-2000 and falls through to the default choices.
    const auto stored = static_cast<int> (halyardProcessor.parameters.state.getProperty (halyard::property::editorWidth, 0));
    if (stored >= smallestWidth && stored <= largestWidth)
        return stored;

    if (isPluginWindow())
        if (const auto dpi = hyui::x11::displayDpi())
        {
            // Remembered so that setScaleFactor can take this size back.
            sizedForDisplayDpi = true;
            return widthForDpi (*dpi);
        }
    return defaultWidth;
}

// Inside a host's window, as opposed to the Standalone program's own.
bool HalyardEditor::isPluginWindow() const
{
    return halyardProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone;
}

// 96 dpi counts as 100 %, so 144 dpi gives 150 % and a width of 1500. On a tie min_element keeps
// the first, smaller size: 168 dpi asks for 175 % and gets 150 %.
int HalyardEditor::widthForDpi (double dpi)
{
    const auto wanted = dpi / 96.0 * 100.0;
    const auto nearest = std::min_element (windowSizes.begin(), windowSizes.end(),
                                           [wanted] (int a, int b) { return std::abs (a - wanted) < std::abs (b - wanted); });
    return *nearest * 10;
}

// Sets a size the user did not choose. The flag is up while setSize calls resized(), which then
// leaves the width stored in the project alone. The height is cut to a whole pixel: 750 gives 487.
void HalyardEditor::resizeKeepingStoredWidth (int width)
{
    keepStoredWidth = true;
    setSize (width, width * 650 / 1000);
    keepStoredWidth = false;
}

void HalyardEditor::setScaleFactor (float newScale)
{
    // A host scale other than 1 would come on top of the size already enlarged for the display, so
    // the window returns to its default width first. Clearing the flag makes this happen once;
    // later scale changes keep the size.
    if (sizedForDisplayDpi && newScale != 1.0f)
    {
        sizedForDisplayDpi = false;
        resizeKeepingStoredWidth (defaultWidth);
    }
    juce::AudioProcessorEditor::setScaleFactor (newScale);
}

HalyardEditor::~HalyardEditor()
{
    // Stopped before the members go, so no tick can reach a half-destroyed editor.
    stopTimer();
    background = {};
}

void HalyardEditor::setUpExtraKnobs()
{
    for (size_t i = 0; i < extraKnobs.size(); ++i)
    {
        auto& knob = *extraKnobs[i];
        const auto& look = hyui::controls::extraKnobs()[i];
        knob.label = look.label;
        knob.colour = hyui::palette::amber;
        knob.arcOrigin = look.arcOrigin;
        knob.gapAbove = look.gapAbove;
        knob.gapBelow = 0.0f;
        knob.setTooltip (juce::String::fromUTF8 (look.tooltip));
        knob.setComponentID (look.id);
        // PRE+ is left out because bindPrePlus attaches it to one of two parameters, depending on
        // SYNC.
        if (i != prePlusPosition)
            extraAttachments[i] = hyui::binding::attach (halyardProcessor.parameters, knob, look.id);
        addAndMakeVisible (knob);
    }
}

void HalyardEditor::setUpBottomRow()
{
    for (size_t i = 0; i < bottomRow.size(); ++i)
    {
        auto& pill = *bottomRow[i];
        const auto& look = hyui::controls::bottomRow()[i];
        hyui::controls::applyLook (pill, look);
        pill.inWell = true;
        // POWER shows the inverse of the bypass parameter, so it gets no attachment and does not
        // toggle itself; refreshExtras sets its state.
        if (&pill != &powerButton)
        {
            pill.setClickingTogglesState (true);
            bottomRowAttachments[i] = hyui::binding::attach (halyardProcessor.parameters, pill, look.id);
        }
        addAndMakeVisible (pill);
    }

    outputsButton.altText = "FRONT";
    outputsButton.neverLit = true;
    // Flips bypass from its current parameter value rather than from the button's state, which may
    // lag by up to a tick.
    powerButton.onClick = [this]
    {
        auto& parameters = halyardProcessor.parameters;
        hyui::binding::setFromClick (parameters, param::bypass, hyui::binding::isOn (parameters, param::bypass) ? 0.0f : 1.0f);
    };
}

void HalyardEditor::setUpWindowSizeButton()
{
    hyui::controls::applyLook (windowSizeButton, hyui::controls::windowSizeButton());
    windowSizeButton.neverLit = true;
    windowSizeButton.inWell = true;
    windowSizeButton.onClick = [this] { showWindowSizeMenuAsync(); };
    addAndMakeVisible (windowSizeButton);
}

void HalyardEditor::setUpMixLockAndMeters()
{
    mixLock.setClickingTogglesState (true);
    // No notification, since this only copies the processor's state into the button.
    mixLock.setToggleState (halyardProcessor.getMixLock(), juce::dontSendNotification);
    mixLock.setTooltip (hyui::controls::mixLockTooltip);
    mixLock.onClick = [this] { halyardProcessor.setMixLock (mixLock.getToggleState()); };
    mixLock.setComponentID ("mixlock");
    addAndMakeVisible (mixLock);

    inputMeter.label = "INPUT";
    inputMeter.hasClipLight = true;
    inputMeter.floorDb = -48.0f;
    inputMeter.setTooltip (hyui::controls::inputMeterTooltip);
    inputMeter.setComponentID ("inputMeter");
    outputMeter.label = "OUTPUT";
    outputMeter.floorDb = -60.0f;
    outputMeter.setComponentID ("outputMeter");
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
}

// The width alone decides the scale, as the constrainer holds the aspect ratio. The width is
// stored without an undo manager, so resizing is not an undoable step.
void HalyardEditor::resized()
{
    scale = static_cast<float> (getWidth()) / 1000.0f;
    if (! keepStoredWidth)
        halyardProcessor.parameters.state.setProperty (halyard::property::editorWidth, getWidth(), nullptr);

    setControlScales();
    windowSizeButton.text = juce::String (juce::roundToInt (scale * 100.0f)) + " %";
    layOutControls();

    // Dropping the picture makes the next paint render it at the new size.
    background = {};
    repaint();
}

void HalyardEditor::setControlScales()
{
    machinePanel.setScale (scale);
    presetBar.setScale (scale);
    for (auto* knob : extraKnobs)
        knob->scale = scale;
    for (auto* pill : bottomRow)
        pill->scale = scale;
    windowSizeButton.scale = scale;
    mixLock.scale = scale;
    inputMeter.scale = scale;
    outputMeter.scale = scale;
}

void HalyardEditor::layOutControls()
{
    namespace layout = hyui::layout;
    const auto place = [this] (juce::Component& component, juce::Rectangle<float> area)
    { component.setBounds (scaledBounds (area, scale)); };

    machinePanel.layOut (place);
    presetBar.layOut (place);
    place (windowSizeButton, layout::windowSizeButton());

    // The loops fill the arrays from the front for as many places as the layout lists, which must
    // not exceed the arrays' lengths. SYNC and MIX, the last of their arrays, get their places
    // from separate calls below.
    for (size_t i = 0; i < layout::extrasKnobs().size(); ++i)
        place (*extraKnobs[i], layout::extrasKnobs()[i]);
    for (size_t i = 0; i < layout::bottomButtons().size(); ++i)
        place (*bottomRow[i], layout::bottomButtons()[i]);

    place (syncButton, layout::syncButton());
    place (inputMeter, layout::inputMeter());
    place (outputMeter, layout::outputMeter());
    place (mixKnob, layout::mixKnob());
    place (mixLock, layout::mixLock());
}

void HalyardEditor::paint (juce::Graphics& g)
{
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The pixel scale can change without a resize, for example when the window moves to another
    // display, so it is checked on every paint.
    if (! background.isValid() || pixelScale != backgroundPixelScale || getWidth() != backgroundWidth)
    {
        background = hyui::background::render (getWidth(), getHeight(), scale, pixelScale);
        backgroundPixelScale = pixelScale;
        backgroundWidth = getWidth();
    }

    g.drawImage (background, getLocalBounds().toFloat());
    hyui::background::drawMachineTitle (g, machinePanel.title(), machinePanel.titleColour(), scale);
}

bool HalyardEditor::hitsLogo (juce::Point<int> point) const
{
    // An empty rectangle contains no point, so without a logo there is neither a hand cursor nor a
    // link.
    return hyui::background::logoArea (scale).contains (point.toFloat());
}

void HalyardEditor::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (hitsLogo (event.getPosition()) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void HalyardEditor::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() && hitsLogo (event.getPosition()))
        juce::URL (makerWebSite).launchInDefaultBrowser();
}

juce::PopupMenu HalyardEditor::windowSizeMenu() const
{
    juce::PopupMenu menu;
    const auto current = juce::roundToInt (getWidth() * 100.0 / 1000.0);

    // IDs start at 1 because JUCE reports 0 for a dismissed menu. A size is ticked when the window
    // is less than 2 points away: a width of 1010 is 101 % and ticks 100 %, while 1020 ticks
    // nothing.
    for (size_t i = 0; i < windowSizes.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, juce::String (windowSizes[i]) + " %", true, std::abs (current - windowSizes[i]) < 2);

    return menu;
}

void HalyardEditor::windowSizeChosen (int itemId)
{
    // Also covers the 0 of a dismissed menu.
    if (itemId < 1 || itemId > static_cast<int> (windowSizes.size()))
        return;

    const auto percent = windowSizes[static_cast<size_t> (itemId - 1)];
    // The user's choice now stands, so a later host scale must not reset it.
    sizedForDisplayDpi = false;
    setBounds (getX(), getY(), percent * 10, percent * 650 / 100);
}

void HalyardEditor::showWindowSizeMenuAsync()
{
    windowSizeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&windowSizeButton),
                                    [editor = SafePointer<HalyardEditor> (this)] (int result)
                                    {
                                        if (editor != nullptr)
                                            editor->windowSizeChosen (result);
                                    });
}

void HalyardEditor::timerCallback() { refreshTick(); }

void HalyardEditor::refreshTick()
{
    machinePanel.refresh();
    refreshExtras();
    presetBar.refresh();
    refreshMeters();
}

void HalyardEditor::refreshExtras()
{
    const auto& parameters = halyardProcessor.parameters;
    // lastSync starts empty, and an empty optional differs from both true and false, so the first
    // refresh always binds the knob.
    if (const auto sync = hyui::binding::isOn (parameters, param::presync); sync != lastSync)
        bindPrePlus (sync);

    const auto wetOnly = hyui::binding::isOn (parameters, param::wetonly);
    // The knob should be enabled exactly when WET ONLY is off, so equal values mean it is out of
    // step; otherwise nothing is touched.
    if (mixKnob.isEnabled() == wetOnly)
    {
        mixKnob.setEnabled (! wetOnly);
        mixLock.setEnabled (! wetOnly);
    }

    powerButton.setToggleState (! hyui::binding::isOn (parameters, param::bypass), juce::dontSendNotification);

    if (const auto locked = halyardProcessor.getMixLock(); mixLock.getToggleState() != locked)
        mixLock.setToggleState (locked, juce::dontSendNotification);
}

void HalyardEditor::refreshMeters()
{
    // The exchange takes each level and resets it to 0 in one step, so a reading covers the time
    // since the last tick and no update is lost between read and reset. The clip count is only
    // read.
    const hyui::MeterReadings readings { halyardProcessor.inputLevel.exchange (0.0f), halyardProcessor.outputPeak.exchange (0.0f),
                                         halyardProcessor.clipCount.load() };
    meterFeed.tick (juce::Time::getMillisecondCounterHiRes(), readings, inputMeter, outputMeter);
}

void HalyardEditor::bindPrePlus (bool sync)
{
    auto& attachment = extraAttachments[prePlusPosition];
    // The old attachment must go before the new one is made. Assigning alone would build the new
    // one first, and while that sets the knob's range and value, the old one would still pass the
    // change on to its own parameter.
    attachment.reset();
    prePlusKnob.stepCount = 0;

    const auto id = sync ? param::prenote : param::preplus;
    attachment = hyui::binding::attach (halyardProcessor.parameters, prePlusKnob, id);
    // Only note values have steps; in milliseconds the count stays 0 and the knob draws the ticks
    // of a continuous control.
    if (const auto* parameter = halyardProcessor.parameters.getParameter (id); sync && parameter != nullptr)
        prePlusKnob.stepCount = hyui::binding::stepCountOf (*parameter);

    prePlusKnob.repaint();
    lastSync = sync;
}
