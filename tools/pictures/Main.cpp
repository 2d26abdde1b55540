// Paints the window's five pictures into a folder (by default ./resources):
//   make_pictures [folder]

#include "Pictures.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool write (const juce::Image& image, const juce::File& file, juce::ImageFileFormat& format)
{
    // A FileOutputStream on an existing file continues at its end, so the old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // The encoder runs only if the stream opened.
    const auto written = stream.openedOk() && format.writeImageToStream (image, stream);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << '\n';
    return written;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // An absolute argument replaces the working directory instead of being added to it.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "resources");
    folder.createDirectory();

    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.92f);
    juce::PNGImageFormat png;

    // The single & evaluates both sides, so a failed picture does not stop the others from being
    // written, as && would.
    const auto allWritten = write (pictures::paintPanel(), folder.getChildFile ("panel_bg.jpg"), jpeg)
                            & write (pictures::paintKnobCap(), folder.getChildFile ("knob_big.png"), png)
                            & write (pictures::paintKnobShadow(), folder.getChildFile ("knob_shadow.png"), png)
                            & write (pictures::paintName(), folder.getChildFile ("name.png"), png)
                            & write (pictures::paintLogo(), folder.getChildFile ("logo.png"), png);
    return allWritten ? 0 : 1;
}
