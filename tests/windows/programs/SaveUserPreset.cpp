// Saves a user preset as the preset bar's Save does, into the presets folder in the user's
// documents, with every slot parameter moved from its default, and prints the file's path:
//   save_user_preset NAME

#include "ExchangeValues.h"
#include "processor/HalyardProcessor.h"
#include "state/PresetFiles.h"
#include "state/SlotSettings.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: save_user_preset NAME\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    HalyardProcessor processor;
    const auto slotParameters = halyard::findSlotParameters (processor);
    for (size_t i = 0; i < slotParameters.size(); ++i)
        halyard::setWithGesture (*slotParameters[i], exchange::distinctiveValue (static_cast<int> (i)));

    const auto file = halyard::presetFileNamed (juce::String::fromUTF8 (argv[1]));
    if (! processor.savePresetFile (file))
    {
        std::cerr << "cannot save " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << "\n";
    return 0;
}
