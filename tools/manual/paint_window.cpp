// Paints the plug-in's window for the manual, at 100 % with the Echo program and DUAL on, as
// the "Echo Into Plate" preset sets them.
//   paint_window OUT.png

#include "PalettePng.h"

#include "editor/HalyardEditor.h"
#include "editor/Palette.h"
#include "processor/HalyardProcessor.h"
#include "state/FactoryPresets.h"

#include <iostream>

namespace
{
juce::Image paintWindow()
{
    HalyardProcessor processor;
    processor.loadFactoryPreset (halyard::findFactoryPreset ("Echo Into Plate"));
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& window = dynamic_cast<HalyardEditor&> (*editor);
    window.refreshTick();

    juce::Image image (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (hyui::palette::windowFill);
    window.paintEntireComponent (g, true);
    return image;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: paint_window OUT.png\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File file (argv[1]);
    if (! manual::writePalettePng (paintWindow(), file))
    {
        std::cerr << "paint_window: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << file.getFullPathName() << " (" << file.getSize() / 1024 << " KB)\n";
    return 0;
}
