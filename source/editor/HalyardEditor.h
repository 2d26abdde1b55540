/*
 * Declares the plug-in window, which owns its controls, their parameter links and the cached
 * background. Controls are separate members, and pointer arrays over them let the set-up, scaling
 * and layout code run in loops. Member order matters: C++ destroys members in reverse, so whatever
 * refers to a control is declared after it.
 */
#pragma once

#include "editor/GuestFocus.h"
#include "editor/Knob.h"
#include "editor/Lock.h"
#include "editor/MachinePanel.h"
#include "editor/Meter.h"
#include "editor/MeterFeed.h"
#include "editor/Pill.h"
#include "editor/PresetBar.h"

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
    void setScaleFactor (float newScale) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Brings every control into step with the processor.
    void refreshTick();

    juce::PopupMenu windowSizeMenu() const;
    // Takes an item ID from windowSizeMenu(), which is a position in the size list plus one; other
    // values are ignored.
    void windowSizeChosen (int itemId);

    // The width of the window-size menu's size nearest to what a display of `dpi` asks for.
    static int widthForDpi (double dpi);

    bool hitsLogo (juce::Point<int> point) const;

    hyui::MachinePanel& getMachinePanel() { return machinePanel; }
    hyui::PresetBar& getPresetBar() { return presetBar; }

private:
    void timerCallback() override;

    void setUpExtraKnobs();
    void setUpBottomRow();
    void setUpWindowSizeButton();
    void setUpMixLockAndMeters();

    bool isPluginWindow() const;
    int initialWidth();
    void resizeKeepingStoredWidth (int width);
    void layOutControls();
    void setControlScales();
    void showWindowSizeMenuAsync();

    void bindPrePlus (bool sync);
    void refreshExtras();
    void refreshMeters();

    // Held by reference, so the processor must outlive the editor.
    HalyardProcessor& halyardProcessor;
    hyui::MachinePanel machinePanel;
    hyui::PresetBar presetBar;

    hyui::Knob duckKnob, lowCutKnob, highCutKnob, prePlusKnob, widthKnob, mixKnob;
    // Same order as hyui::controls::extraKnobs(), which is read with the same index.
    const std::array<hyui::Knob*, 6> extraKnobs { &duckKnob, &lowCutKnob, &highCutKnob, &prePlusKnob, &widthKnob, &mixKnob };
    // Declared after the knobs so that the attachments are destroyed first and can still detach
    // from them.
    std::array<std::unique_ptr<juce::SliderParameterAttachment>, 6> extraAttachments;

    hyui::Pill wetOnlyButton, noiseButton, outputsButton, powerButton, syncButton;
    const std::array<hyui::Pill*, 5> bottomRow { &wetOnlyButton, &noiseButton, &outputsButton, &powerButton, &syncButton };
    // The entry for powerButton stays null.
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, 5> bottomRowAttachments;

    hyui::Pill windowSizeButton;
    hyui::Lock mixLock;
    hyui::Meter inputMeter, outputMeter;
    hyui::MeterFeed meterFeed;
    // The SYNC state that PRE+ is bound for; empty until the first binding.
    std::optional<bool> lastSync;

    juce::TooltipWindow tooltipWindow { this, 700 };

    juce::Image background;
    // The pixel scale and width that the cached picture was rendered for.
    float backgroundPixelScale = 0.0f;
    int backgroundWidth = 0;

    float scale = 1.0f;
    // True only while resizeKeepingStoredWidth runs.
    bool keepStoredWidth = false;
    // True while the size comes from the display's DPI and no host scale or menu choice has
    // replaced it.
    bool sizedForDisplayDpi = false;
    // Empty in the Standalone program. As the last member with a destructor to run, it lets go of
    // the editor while the controls still exist.
    std::optional<hyui::GuestFocus> guestFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalyardEditor)
};
