#include "editor/HalyardEditor.h"

#include "editor/Background.h"
#include "editor/Layout.h"
#include "editor/Palette.h"
#include "editor/Pictures.h"
#include "editor/PresetMenu.h"
#include "machine/MachineSettings.h"
#include "machine/SharedTables.h"
#include "processor/HalyardProcessor.h"
#include "processor/ParameterIds.h"
#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"
#include "state/StateProperties.h"

namespace param = halyard::param;

namespace
{
const char* const makerWebSite = VELMORA_WEBSITE;

constexpr int defaultWidth = 1000;
constexpr int smallestWidth = 500;
constexpr int largestWidth = 2000;
constexpr std::array<int, 6> windowSizes { 50, 75, 100, 125, 150, 200 };

struct KnobRole
{
    const char* parameter = nullptr; // none: the position is not used by the program
    const char* label = "";
};

// What the four machine knobs do in each program.
constexpr std::array<std::array<KnobRole, 4>, 6> machineKnobTable { {
    { { { param::time, "DECAY" }, { param::lf, "LOW DECAY" }, { param::hf, "HIGH DECAY" }, { param::predelay, "PREDELAY" } } },
    { { { param::ldelay, "DELAY LEFT" }, { param::rdelay, "DELAY RIGHT" }, {}, { param::predelay, "PREDELAY" } } },
    { { { param::phase, "PHASE" }, {}, {}, { param::predelay, "PREDELAY" } } },
    { { { param::chorus, "MODE" }, {}, {}, { param::predelay, "PREDELAY" } } },
    { { { param::echo, "ECHO TIME" }, { param::hf, "REPEATS" }, {}, { param::predelay, "PREDELAY" } } },
    { { { nullptr, "DECAY" }, {}, {}, { param::predelay, "PREDELAY" } } },
} };

// The echo's loop gain at the REPEATS step, as a percentage.
juce::String echoRepeatsText (double value)
{
    const auto gain = halyard::echoFeedbackGains[static_cast<size_t> (juce::jlimit (0, 3, juce::roundToInt (value)))];
    return juce::String (juce::roundToInt (std::abs (gain) * 100.0f)) + " %";
}

juce::Rectangle<int> scaledBounds (juce::Rectangle<float> area, float scale)
{
    return { juce::roundToInt (area.getX() * scale), juce::roundToInt (area.getY() * scale),
             juce::roundToInt (area.getWidth() * scale), juce::roundToInt (area.getHeight() * scale) };
}

int stepCountOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return juce::roundToInt ((range.end - range.start) / range.interval) + 1;
}
} // namespace

HalyardEditor::HalyardEditor (HalyardProcessor& processorToShow)
    : juce::AudioProcessorEditor (processorToShow), halyardProcessor (processorToShow)
{
    setUpKnobs();
    setUpPills();
    setUpOthers();

    constructing = true;
    setOpaque (true);
    const auto stored = static_cast<int> (halyardProcessor.parameters.state.getProperty (halyard::property::editorWidth, 0));
    const auto width = stored >= smallestWidth && stored <= largestWidth ? stored : defaultWidth;

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (1000.0 / 650.0);
    setSize (width, width * 650 / 1000);

    constructing = false;
    refreshTick();
    startTimer (33);
}

HalyardEditor::~HalyardEditor()
{
    stopTimer();
    background = {};
}

void HalyardEditor::setUpKnobs()
{
    for (size_t k = 0; k < machineKnobs.size(); ++k)
    {
        auto& knob = machineKnobs[k];
        knob.cap = hyui::pictures::machineCap();
        knob.shadowPicture = hyui::pictures::machineShadow();
        knob.gapAbove = 14.0f;
        knob.gapBelow = 14.0f;
        knob.colour = hyui::palette::amber;
        knob.setComponentID ("knob" + juce::String (k));
        addAndMakeVisible (knob);
    }

    struct Extra
    {
        hyui::Knob& knob;
        const char* id;
        const char* label;
        float arcOrigin, gapAbove;
        const char* tooltip;
        std::unique_ptr<juce::SliderParameterAttachment>* attachment;
    };
    const Extra extras[] = {
        { duckKnob, param::duck, "DUCK", 0.0f, 1.0f, "Duck: the reverb dips while the input plays and blooms back in the gaps (0 = off).", &duckAttachment },
        { lowCutKnob, param::lowcut, "LOW CUT", 0.0f, 1.0f, "Low cut on the reverb only: keeps the low end of the mix clean (Off at the left).", &lowCutAttachment },
        { highCutKnob, param::highcut, "HIGH CUT", 1.0f, 1.0f, "High cut on the reverb only: a darker tail (Off at the right).", &highCutAttachment },
        { prePlusKnob, param::preplus, "PRE+", 0.0f, 1.0f, "Pre+: extra predelay before the machine, in ms or in time with the song (SYNC).", nullptr },
        { widthKnob, param::width, "WIDTH", 0.5f, 1.0f, "Width of the reverb: 0 = mono, 100 % = as the machine, 200 % = wider. The mono sum stays the same.", &widthAttachment },
        { mixKnob, param::mix, "MIX", 0.0f, -3.0f, "Mix of dry and wet (in use when WET ONLY is off).", &mixAttachment },
    };

    for (const auto& e : extras)
    {
        e.knob.label = e.label;
        e.knob.colour = hyui::palette::amber;
        e.knob.arcOrigin = e.arcOrigin;
        e.knob.gapAbove = e.gapAbove;
        e.knob.gapBelow = 0.0f;
        e.knob.setTooltip (juce::String::fromUTF8 (e.tooltip));
        e.knob.setComponentID (e.id);
        if (e.attachment != nullptr)
            attach (*e.attachment, e.knob, e.id);
        addAndMakeVisible (e.knob);
    }
}

void HalyardEditor::addPill (hyui::Pill& pill, const juce::String& id, const juce::String& text, juce::Colour colour,
                             float fontSize, const juce::String& tooltip)
{
    pill.text = text;
    pill.onColour = colour;
    pill.fontSize = fontSize;
    pill.setTooltip (tooltip);
    pill.setComponentID (id);
    addAndMakeVisible (pill);
}

void HalyardEditor::setUpPills()
{
    setUpProgramButtons();
    setUpBottomRow();
    setUpTopRow();
    setUpDualRow();
}

void HalyardEditor::setUpProgramButtons()
{
    static const char* const tooltips[] = {
        "Reverb: the classic program. Decay 0.4-4.5 s, low and high decay multipliers, predelay.",
        "Delay: one tap per side, 0-315 ms each.",
        "Phase: a fixed comb sweep set by the PHASE lever (moving it sweeps).",
        "Chorus: four moving taps, modes I-IV (II = a double-tracked voice).",
        "Echo: one echo with feedback; REPEATS sets how long it rings.",
        "Space: a fixed 10 s wash; only the predelay acts.",
    };

    for (int i = 0; i < static_cast<int> (programButtons.size()); ++i)
    {
        auto& button = programButtons[static_cast<size_t> (i)];
        const auto name = halyard::programNames[static_cast<size_t> (i)];
        addPill (button, "program" + juce::String (i), juce::String (name.data(), name.size()).toUpperCase(), hyui::palette::amber, 13.5f,
                 tooltips[i]);
        button.hasLed = true;
        button.onClick = [this, i] { setFromClick (programParameterOf (shownMachine), static_cast<float> (i)); };
    }
}

void HalyardEditor::setUpBottomRow()
{
    using namespace hyui::palette;
    addPill (wetOnlyButton, param::wetonly, "WET ONLY", amber, 13.0f,
             "Wet only: the reverb alone, for a send / aux. Off: MIX blends it with the dry signal.");
    addPill (noiseButton, param::noise, "NOISE", amber, 13.0f, "The converter hiss of the machine (off by default).");
    addPill (outputsButton, param::outputs, "REAR", labelGrey, 13.0f,
             "The machine had two output pairs: FRONT (the usual one) or REAR (a different stereo picture).");
    addPill (powerButton, "power", "POWER", blue, 13.0f, "Power: off = the input passes untouched.");
    addPill (syncButton, param::presync, "SYNC", blue, 12.0f, "Pre+ in time with the song (note values) instead of milliseconds.");

    outputsButton.altText = "FRONT";
    outputsButton.neverLit = true;
    for (auto* pill : { &wetOnlyButton, &noiseButton, &outputsButton, &powerButton, &syncButton })
        pill->inWell = true;
    for (auto* pill : { &wetOnlyButton, &noiseButton, &outputsButton, &syncButton })
        pill->setClickingTogglesState (true);

    powerButton.onClick = [this] { flipBypass(); };
}

void HalyardEditor::setUpTopRow()
{
    using namespace hyui::palette;
    addPill (slotAButton, "slotA", "A", amber, 11.5f, "Settings A");
    addPill (slotBButton, "slotB", "B", amber, 11.5f, "Settings B");
    addPill (copyButton, "copy", "COPY", bright, 11.5f, "Copy these settings into the other slot (A to B or B to A).");
    addPill (undoButton, "undo", "UNDO", bright, 11.5f, "Undo the last change");
    addPill (redoButton, "redo", "REDO", bright, 11.5f, "Redo");
    addPill (windowSizeButton, "windowSize", "100 %", bright, 10.0f, "Window size");

    for (auto* pill : { &copyButton, &undoButton, &redoButton, &windowSizeButton })
        pill->neverLit = true;
    windowSizeButton.inWell = true;

    slotAButton.onClick = [this] { halyardProcessor.selectSlot (0); };
    slotBButton.onClick = [this] { halyardProcessor.selectSlot (1); };
    copyButton.onClick = [this] { halyardProcessor.copyToOtherSlot(); };
    undoButton.onClick = [this] { halyardProcessor.undo(); };
    redoButton.onClick = [this] { halyardProcessor.redo(); };
    windowSizeButton.onClick = [this] { showWindowSizeMenuAsync(); };
}

void HalyardEditor::setUpDualRow()
{
    using namespace hyui::palette;
    addPill (dualButton, param::dual, "DUAL", blue, 12.5f,
             "Dual: a second machine with a program and levers of its own, at the same time (off = one machine, as the hardware).");
    addPill (machine1Button, "machine1", "MACHINE 1", amber, 12.5f, "Show the first machine's program and levers.");
    addPill (machine2Button, "machine2", "MACHINE 2", blue, 12.5f, "Show the second machine's program and levers (DUAL on).");
    addPill (parallelButton, "parallel", "1 + 2", blue, 12.5f,
             "Parallel: both machines get the input (e.g. a chorus beside a reverb).");
    addPill (seriesButton, "series", juce::String::fromUTF8 ("1 \xe2\x86\x92 2"), blue, 12.5f,
             "Series: the second machine gets the first one's output (e.g. an echo into a reverb).");

    dualButton.setClickingTogglesState (true);
    machine1Button.onClick = [this] { showMachine (0); };
    machine2Button.onClick = [this] { showMachine (isOn (param::dual) ? 1 : 0); };
    parallelButton.onClick = [this] { setFromClick (param::routing, 0.0f); };
    seriesButton.onClick = [this] { setFromClick (param::routing, 1.0f); };

    balanceFader.leftColour = amber;
    balanceFader.rightColour = blue;
    balanceFader.setPopupDisplayEnabled (true, true, this, 2000);
    balanceFader.setTooltip ("Balance: how much of each machine you hear (equal power; left end = the first only, right end = "
                             "the second only).");
    balanceFader.setComponentID (param::balance);
    addAndMakeVisible (balanceFader);
}

void HalyardEditor::setUpOthers()
{
    auto& parameters = halyardProcessor.parameters;
    const auto attachButton = [&parameters] (std::unique_ptr<juce::ButtonParameterAttachment>& attachment, juce::Button& button,
                                             const char* id)
    {
        if (auto* parameter = parameters.getParameter (id))
            attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, button);
    };
    attachButton (wetOnlyAttachment, wetOnlyButton, param::wetonly);
    attachButton (noiseAttachment, noiseButton, param::noise);
    attachButton (outputsAttachment, outputsButton, param::outputs);
    attachButton (syncAttachment, syncButton, param::presync);
    attachButton (dualAttachment, dualButton, param::dual);
    if (auto* balance = parameters.getParameter (param::balance))
        balanceAttachment = std::make_unique<juce::SliderParameterAttachment> (*balance, balanceFader);

    mixLock.setClickingTogglesState (true);
    mixLock.setToggleState (halyardProcessor.getMixLock(), juce::dontSendNotification);
    mixLock.setTooltip ("MIX LOCK: presets keep this mix");
    mixLock.onClick = [this] { halyardProcessor.setMixLock (mixLock.getToggleState()); };
    mixLock.setComponentID ("mixlock");
    addAndMakeVisible (mixLock);

    inputMeter.label = "INPUT";
    inputMeter.hasClipLight = true;
    inputMeter.floorDb = -48.0f;
    inputMeter.setTooltip ("Input level against the clip point of the machine's converter (0 dB = clip; CLIP lights when it clips).");
    inputMeter.setComponentID ("inputMeter");
    outputMeter.label = "OUTPUT";
    outputMeter.floorDb = -60.0f;
    outputMeter.setComponentID ("outputMeter");
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    presetBox.setTooltip ("Presets: click for the list, arrows step through them");
    presetBox.onStep = [this] (int step) { stepPreset (step); };
    presetBox.onOpenMenu = [this] { showPresetMenu(); };
    presetBox.setComponentID ("presetBox");
    addAndMakeVisible (presetBox);
}

void HalyardEditor::resized()
{
    scale = static_cast<float> (getWidth()) / 1000.0f;
    if (! constructing)
        halyardProcessor.parameters.state.setProperty (halyard::property::editorWidth, getWidth(), nullptr);

    setControlScales();
    windowSizeButton.text = juce::String (juce::roundToInt (scale * 100.0f)) + " %";
    layOutControls();

    background = {};
    repaint();
}

void HalyardEditor::setControlScales()
{
    for (auto& knob : machineKnobs)
        knob.scale = scale;
    for (auto* knob : { &duckKnob, &lowCutKnob, &highCutKnob, &prePlusKnob, &widthKnob, &mixKnob })
        knob->scale = scale;
    for (auto& button : programButtons)
        button.scale = scale;
    for (auto* pill : { &wetOnlyButton, &noiseButton, &outputsButton, &powerButton, &syncButton, &slotAButton, &slotBButton,
                        &copyButton, &undoButton, &redoButton, &windowSizeButton, &dualButton, &machine1Button,
                        &machine2Button, &parallelButton, &seriesButton })
        pill->scale = scale;
    balanceFader.scale = scale;
    mixLock.scale = scale;
    inputMeter.scale = scale;
    outputMeter.scale = scale;
    presetBox.scale = scale;
}

void HalyardEditor::layOutControls()
{
    namespace layout = hyui::layout;
    const auto place = [this] (juce::Component& component, juce::Rectangle<float> area)
    { component.setBounds (scaledBounds (area, scale)); };

    place (presetBox, layout::presetBox());
    place (windowSizeButton, layout::windowSizeButton());

    const std::array<hyui::Pill*, 5> slotRow { &slotAButton, &slotBButton, &copyButton, &undoButton, &redoButton };
    const std::array<hyui::Pill*, 5> dualRow { &dualButton, &machine1Button, &machine2Button, &parallelButton, &seriesButton };
    const std::array<hyui::Knob*, 5> extras { &duckKnob, &lowCutKnob, &highCutKnob, &prePlusKnob, &widthKnob };
    const std::array<hyui::Pill*, 4> bottomRow { &wetOnlyButton, &noiseButton, &outputsButton, &powerButton };

    for (size_t i = 0; i < slotRow.size(); ++i)
        place (*slotRow[i], layout::slotButtons()[i]);
    for (size_t i = 0; i < programButtons.size(); ++i)
        place (programButtons[i], layout::programButtons()[i]);
    for (size_t i = 0; i < dualRow.size(); ++i)
        place (*dualRow[i], layout::dualButtons()[i]);
    for (size_t i = 0; i < machineKnobs.size(); ++i)
        place (machineKnobs[i], layout::machineKnobs()[i]);
    for (size_t i = 0; i < extras.size(); ++i)
        place (*extras[i], layout::extrasKnobs()[i]);
    for (size_t i = 0; i < bottomRow.size(); ++i)
        place (*bottomRow[i], layout::bottomButtons()[i]);

    place (syncButton, layout::syncButton());
    place (inputMeter, layout::inputMeter());
    place (outputMeter, layout::outputMeter());
    place (mixKnob, layout::mixKnob());
    place (mixLock, layout::mixLock());
    layOutBalanceFader();
}

// The slider keeps min(12, height / 2) pixels free at each end for its thumb; the fader
// overhangs the track by that much so that its ends fall on the track's.
void HalyardEditor::layOutBalanceFader()
{
    const auto track = hyui::layout::balanceTrack();
    const auto h = juce::roundToInt (30.0f * scale);
    const auto x1 = juce::roundToInt (track.x1 * scale);
    const auto x2 = juce::roundToInt (track.x2 * scale);
    const auto cy = juce::roundToInt (track.cy * scale);
    const auto d = h / 2;
    const auto m = std::min (d, 12);
    balanceFader.setBounds (x1 - m, cy - d, x2 - x1 + 2 * m, h);
}

void HalyardEditor::paint (juce::Graphics& g)
{
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! background.isValid() || pixelScale != backgroundPixelScale || getWidth() != backgroundWidth)
    {
        background = hyui::background::render (getWidth(), getHeight(), scale, pixelScale);
        backgroundPixelScale = pixelScale;
        backgroundWidth = getWidth();
    }

    g.drawImage (background, getLocalBounds().toFloat());
    hyui::background::drawMachineTitle (g, machineTitle(), machineTitleColour(), scale);
}

juce::String HalyardEditor::machineTitle() const
{
    if (shownMachine == 1)
        return "MACHINE 2";
    return lastDual ? "MACHINE 1" : "MACHINE";
}

juce::Colour HalyardEditor::machineTitleColour() const
{
    if (shownMachine == 1)
        return hyui::palette::machine2Title;
    return lastDual ? hyui::palette::machine1Title : hyui::palette::bright;
}

bool HalyardEditor::hitsLogo (juce::Point<int> point) const
{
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

    for (size_t i = 0; i < windowSizes.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, juce::String (windowSizes[i]) + " %", true, std::abs (current - windowSizes[i]) < 2);

    return menu;
}

void HalyardEditor::windowSizeChosen (int itemId)
{
    if (itemId < 1 || itemId > static_cast<int> (windowSizes.size()))
        return;

    const auto percent = windowSizes[static_cast<size_t> (itemId - 1)];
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

float HalyardEditor::valueOf (const juce::String& id) const
{
    const auto* parameter = halyardProcessor.parameters.getParameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())) : 0.0f;
}

bool HalyardEditor::isOn (const juce::String& id) const { return valueOf (id) >= 0.5f; }

void HalyardEditor::setFromClick (const juce::String& id, float plainValue)
{
    auto* parameter = halyardProcessor.parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    const auto wanted = parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (plainValue));
    if (std::abs (wanted - parameter->getValue()) < 1.0e-6f)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (wanted);
    parameter->endChangeGesture();
}

void HalyardEditor::flipBypass()
{
    auto* bypass = halyardProcessor.parameters.getParameter (param::bypass);
    if (bypass == nullptr)
        return;

    bypass->beginChangeGesture();
    bypass->setValueNotifyingHost (bypass->getValue() >= 0.5f ? 0.0f : 1.0f);
    bypass->endChangeGesture();
}

juce::File HalyardEditor::makePresetsFolder()
{
    const auto folder = HalyardProcessor::getPresetsFolder();
    if (folder != juce::File())
        folder.createDirectory();
    return folder;
}

juce::String HalyardEditor::programParameterOf (int machine) const { return machine == 1 ? param::program2 : param::program; }

void HalyardEditor::showMachine (int machine)
{
    shownMachine = machine;
    refreshTick();
}

void HalyardEditor::timerCallback() { refreshTick(); }

void HalyardEditor::refreshTick()
{
    const auto dual = isOn (param::dual);
    if (! dual)
        shownMachine = 0;

    refreshMachineView (dual);
    refreshLights (dual);
    refreshSlotsAndHistory();
    refreshPresetBox();
    refreshMeters();
}

void HalyardEditor::refreshMachineView (bool dual)
{
    const auto program = juce::roundToInt (valueOf (programParameterOf (shownMachine)));
    const auto otherProgram = dual ? juce::roundToInt (valueOf (programParameterOf (1 - shownMachine))) : -1;
    if (program == lastProgram && shownMachine == lastMachine && otherProgram == lastOtherProgram && dual == lastDual)
        return;

    const auto titleChanged = shownMachine != lastMachine || dual != lastDual;
    bindMachineKnobs (program, shownMachine);
    refreshProgramButtons (program, otherProgram);
    lastOtherProgram = otherProgram;
    lastDual = dual;

    machine1Button.setToggleState (shownMachine == 0, juce::dontSendNotification);
    machine2Button.setToggleState (shownMachine == 1, juce::dontSendNotification);
    for (juce::Component* control : std::initializer_list<juce::Component*> { &machine2Button, &parallelButton, &seriesButton, &balanceFader })
        control->setEnabled (dual);

    if (titleChanged)
        repaint (hyui::background::machineTitleArea (scale));
}

void HalyardEditor::refreshProgramButtons (int program, int otherProgram)
{
    const auto ownColour = shownMachine == 1 ? hyui::palette::blue : hyui::palette::amber;
    const auto otherColour = shownMachine == 1 ? hyui::palette::amber : hyui::palette::blue;

    for (int i = 0; i < static_cast<int> (programButtons.size()); ++i)
    {
        auto& button = programButtons[static_cast<size_t> (i)];
        button.onColour = ownColour;
        button.markerColour = otherColour;
        button.markerShown = otherProgram == i && program != otherProgram;
        button.setToggleState (program == i, juce::dontSendNotification);
        button.repaint();
    }
}

void HalyardEditor::refreshLights (bool dual)
{
    const auto series = valueOf (param::routing) >= 0.5f;
    parallelButton.setToggleState (dual && ! series, juce::dontSendNotification);
    seriesButton.setToggleState (dual && series, juce::dontSendNotification);

    if (const auto sync = isOn (param::presync); sync != lastSync)
        bindPrePlus (sync);

    const auto wetOnly = isOn (param::wetonly);
    if (mixKnob.isEnabled() == wetOnly)
    {
        mixKnob.setEnabled (! wetOnly);
        mixLock.setEnabled (! wetOnly);
    }

    powerButton.setToggleState (valueOf (param::bypass) < 0.5f, juce::dontSendNotification);
}

void HalyardEditor::refreshSlotsAndHistory()
{
    const auto slot = halyardProcessor.getActiveSlot();
    slotAButton.setToggleState (slot == 0, juce::dontSendNotification);
    slotBButton.setToggleState (slot == 1, juce::dontSendNotification);

    undoButton.setEnabled (halyardProcessor.canUndo());
    redoButton.setEnabled (halyardProcessor.canRedo());

    if (const auto locked = halyardProcessor.getMixLock(); mixLock.getToggleState() != locked)
        mixLock.setToggleState (locked, juce::dontSendNotification);
}

void HalyardEditor::refreshPresetBox()
{
    const auto name = halyardProcessor.getPresetName();
    const auto modified = halyardProcessor.isPresetModified();
    if (name == presetBox.name && modified == presetBox.modified)
        return;

    presetBox.name = name;
    presetBox.modified = modified;
    presetBox.repaint();
}

void HalyardEditor::refreshMeters()
{
    const hyui::MeterReadings readings { halyardProcessor.inputLevel.exchange (0.0f), halyardProcessor.outputPeak.exchange (0.0f),
                                         halyardProcessor.clipCount.load() };
    meterFeed.tick (juce::Time::getMillisecondCounterHiRes(), readings, inputMeter, outputMeter);
}

void HalyardEditor::attach (std::unique_ptr<juce::SliderParameterAttachment>& attachment, hyui::Knob& knob, const juce::String& id)
{
    if (auto* parameter = halyardProcessor.parameters.getParameter (id))
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, knob);
}

void HalyardEditor::bindMachineKnobs (int program, int machine)
{
    program = juce::jlimit (0, 5, program);
    for (size_t k = 0; k < machineKnobs.size(); ++k)
        bindMachineKnob (k, program, machine);

    lastProgram = program;
    lastMachine = machine;
}

void HalyardEditor::bindMachineKnob (size_t position, int program, int machine)
{
    auto& knob = machineKnobs[position];
    machineAttachments[position].reset();
    knob.valueToText = nullptr;
    knob.stepCount = 0;

    const auto& role = machineKnobTable[static_cast<size_t> (program)][position];
    knob.label = role.label;
    knob.inactive = role.parameter == nullptr;
    knob.fixedText = {};
    knob.colour = machine == 1 ? hyui::palette::blue : hyui::palette::amber;
    knob.setInterceptsMouseClicks (! knob.inactive, ! knob.inactive);
    knob.setTooltip ({});

    if (program == static_cast<int> (halyard::ProgramId::space) && position == 0)
    {
        knob.fixedText = "10 s fixed";
        knob.setTooltip ("Space has one fixed 10 s decay; only the predelay acts.");
    }

    if (! knob.inactive)
    {
        const auto id = juce::String (role.parameter) + (machine == 1 ? param::secondMachineSuffix : "");
        attach (machineAttachments[position], knob, id);
        if (const auto* parameter = halyardProcessor.parameters.getParameter (id);
            parameter != nullptr && parameter->getNormalisableRange().interval >= 1.0f)
            knob.stepCount = stepCountOf (*parameter);
    }

    if (program == static_cast<int> (halyard::ProgramId::echo) && position == 1)
    {
        knob.valueToText = echoRepeatsText;
        knob.setTooltip ("Echo: how much of each echo comes back (the loop gain).");
    }

    knob.repaint();
}

void HalyardEditor::bindPrePlus (bool sync)
{
    prePlusAttachment.reset();
    prePlusKnob.label = "PRE+";
    prePlusKnob.stepCount = 0;

    const auto id = sync ? param::prenote : param::preplus;
    attach (prePlusAttachment, prePlusKnob, id);
    if (const auto* parameter = halyardProcessor.parameters.getParameter (id); sync && parameter != nullptr)
        prePlusKnob.stepCount = stepCountOf (*parameter);

    prePlusKnob.repaint();
    lastSync = sync;
}

void HalyardEditor::showPresetMenu()
{
    const auto userFiles = HalyardProcessor::findUserPresets();
    auto menu = hyui::presetmenu::build ({ halyardProcessor.getFactoryPresetIndex(), halyardProcessor.getPresetFile() }, userFiles);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&presetBox)
                             .withMinimumWidth (presetBox.getWidth())
                             .withStandardItemHeight (juce::roundToInt (24.0f * scale));

    menu.showMenuAsync (options,
                        [editor = SafePointer<HalyardEditor> (this), userFiles] (int result)
                        {
                            if (editor != nullptr)
                                editor->presetMenuChosen (result, userFiles);
                        });
}

void HalyardEditor::presetMenuChosen (int itemId, const juce::Array<juce::File>& userFiles)
{
    using namespace hyui::presetmenu;
    if (itemId <= 0)
        return;

    if (itemId == savePresetItem)
        openSavePresetChooser();
    else if (itemId == loadPresetItem)
        openLoadPresetChooser();
    else if (itemId == showFolderItem)
    {
        if (const auto folder = makePresetsFolder(); folder.isDirectory())
            folder.startAsProcess();
    }
    else if (itemId >= firstUserItem && itemId < firstUserItem + userFiles.size())
        halyardProcessor.loadPresetFile (userFiles[itemId - firstUserItem]);
    else
        halyardProcessor.loadFactoryPreset (itemId - 1);
}

void HalyardEditor::stepPreset (int step)
{
    const auto userFiles = HalyardProcessor::findUserPresets();
    const hyui::presetmenu::Current current { halyardProcessor.getFactoryPresetIndex(), halyardProcessor.getPresetFile() };
    const auto position = hyui::presetmenu::stepTarget (current, userFiles, step);
    const auto factoryCount = static_cast<int> (halyard::factoryPresets.size());

    if (position < factoryCount)
        halyardProcessor.loadFactoryPreset (position);
    else
        halyardProcessor.loadPresetFile (userFiles[position - factoryCount]);
}

void HalyardEditor::openSavePresetChooser()
{
    makePresetsFolder();
    const auto name = hyui::presetmenu::proposedName (halyardProcessor.getFactoryPresetIndex(), halyardProcessor.getPresetName());

    presetChooser = std::make_unique<juce::FileChooser> ("Save preset", halyard::presetFileNamed (name), "*.tapreset", true);
    const auto saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting;
    presetChooser->launchAsync (saveFlags,
                                [editor = SafePointer<HalyardEditor> (this)] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();
                                    if (editor != nullptr && file.getFullPathName().isNotEmpty())
                                        editor->halyardProcessor.savePresetFile (file.withFileExtension (halyard::presetFileExtension));
                                });
}

void HalyardEditor::openLoadPresetChooser()
{
    presetChooser = std::make_unique<juce::FileChooser> ("Load preset", makePresetsFolder(), "*.tapreset", true);
    const auto openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    presetChooser->launchAsync (openFlags,
                                [editor = SafePointer<HalyardEditor> (this)] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();
                                    if (editor != nullptr && file.existsAsFile())
                                        editor->halyardProcessor.loadPresetFile (file);
                                });
}
