#pragma once

#include "editor/Fader.h"
#include "editor/Knob.h"
#include "editor/Lock.h"
#include "editor/Meter.h"
#include "editor/MeterFeed.h"
#include "editor/Pill.h"
#include "editor/PresetBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

class HalyardProcessor;

// The plug-in window: a rack panel whose controls follow the processor on a 33 ms tick.
// Every control is a direct child with a component ID ("program0", "dual", "mix", ...).
class HalyardEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit HalyardEditor (HalyardProcessor& processorToShow);
    ~HalyardEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Brings every control into step with the processor.
    void refreshTick();

    void showPresetMenu();
    void presetMenuChosen (int itemId, const juce::Array<juce::File>& userFiles);
    void stepPreset (int step);
    void openSavePresetChooser();
    void openLoadPresetChooser();

    juce::PopupMenu windowSizeMenu() const;
    void windowSizeChosen (int itemId);

    bool hitsLogo (juce::Point<int> point) const;
    int getShownMachine() const { return shownMachine; }
    juce::String machineTitle() const;
    juce::Colour machineTitleColour() const;

private:
    void timerCallback() override;

    void setUpKnobs();
    void setUpPills();
    void setUpProgramButtons();
    void setUpBottomRow();
    void setUpTopRow();
    void setUpDualRow();
    void setUpOthers();
    void addPill (hyui::Pill& pill, const juce::String& id, const juce::String& text, juce::Colour colour, float fontSize,
                  const juce::String& tooltip);

    void layOutControls();
    void layOutBalanceFader();
    void setControlScales();

    float valueOf (const juce::String& id) const;
    bool isOn (const juce::String& id) const;
    void setFromClick (const juce::String& id, float plainValue);
    void flipBypass();
    void showMachine (int machine);
    void showWindowSizeMenuAsync();

    void bindMachineKnobs (int program, int machine);
    void bindMachineKnob (size_t position, int program, int machine);
    void bindPrePlus (bool sync);
    void attach (std::unique_ptr<juce::SliderParameterAttachment>& attachment, hyui::Knob& knob, const juce::String& id);

    void refreshMachineView (bool dual);
    void refreshProgramButtons (int program, int otherProgram);
    void refreshLights (bool dual);
    void refreshSlotsAndHistory();
    void refreshPresetBox();
    void refreshMeters();

    juce::String programParameterOf (int machine) const;
    static juce::File makePresetsFolder();

    HalyardProcessor& halyardProcessor;

    std::array<hyui::Knob, 4> machineKnobs;
    hyui::Knob duckKnob, lowCutKnob, highCutKnob, prePlusKnob, widthKnob, mixKnob;

    std::array<std::unique_ptr<juce::SliderParameterAttachment>, 4> machineAttachments;
    std::unique_ptr<juce::SliderParameterAttachment> duckAttachment, lowCutAttachment, highCutAttachment,
        prePlusAttachment, widthAttachment, mixAttachment;

    std::array<hyui::Pill, 6> programButtons;
    hyui::Pill wetOnlyButton, noiseButton, outputsButton, powerButton, syncButton;
    hyui::Pill slotAButton, slotBButton, copyButton, undoButton, redoButton, windowSizeButton;
    hyui::Pill dualButton, machine1Button, machine2Button, parallelButton, seriesButton;

    hyui::Fader balanceFader;

    std::unique_ptr<juce::ButtonParameterAttachment> wetOnlyAttachment, noiseAttachment, outputsAttachment,
        syncAttachment, dualAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> balanceAttachment;

    int shownMachine = 0;
    int lastProgram = -1;
    int lastMachine = -1;
    int lastOtherProgram = -2;
    bool lastDual = false;
    std::optional<bool> lastSync;

    hyui::Lock mixLock;
    hyui::Meter inputMeter, outputMeter;
    hyui::PresetBox presetBox;

    juce::TooltipWindow tooltipWindow { this, 700 };

    juce::Image background;
    float backgroundPixelScale = 0.0f;
    int backgroundWidth = 0;

    float scale = 1.0f;
    bool constructing = false;
    hyui::MeterFeed meterFeed;

    std::unique_ptr<juce::FileChooser> presetChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalyardEditor)
};
