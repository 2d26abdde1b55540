// Paints the application icon from the window's own pictures: a square of the panel with the
// machine's knob on it.
//   make_icon RESOURCES_FOLDER OUT.png [SIZE]

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// The margins and the corner radius are fractions of the size, so the proportions hold at any
// size: at 256 pixels the panel stands in by about 5, its corners have a radius of about 46, and
// the knob stands in by about 26.
juce::Image paintIcon (const juce::Image& panel, const juce::Image& knob, int size)
{
    juce::Image icon (juce::Image::ARGB, size, size, true);
    juce::Graphics g (icon);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto bounds = icon.getBounds().toFloat();
    const auto corner = bounds.getWidth() * 0.18f;
    juce::Path face;
    face.addRoundedRectangle (bounds.reduced (bounds.getWidth() * 0.02f), corner);
    g.saveState();
    // The clip belongs to the panel alone. fillDestination keeps the panel's proportions and lets
    // the surplus hang over, which the clip cuts off; the knob is drawn after restoreState, free
    // of it.
    g.reduceClipRegion (face);
    g.drawImage (panel, bounds, juce::RectanglePlacement::fillDestination, false);
    g.restoreState();

    g.drawImage (knob, bounds.reduced (bounds.getWidth() * 0.1f), juce::RectanglePlacement::centred);
    return icon;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 3)
    {
        std::cerr << "usage: make_icon RESOURCES_FOLDER OUT.png [SIZE]\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto resources = cwd.getChildFile (argv[1]);
    const auto panel = juce::ImageFileFormat::loadFrom (resources.getChildFile ("panel_bg.jpg"));
    const auto knob = juce::ImageFileFormat::loadFrom (resources.getChildFile ("knob_big.png"));
    if (! panel.isValid() || ! knob.isValid())
    {
        std::cerr << "make_icon: cannot read panel_bg.jpg and knob_big.png in " << resources.getFullPathName() << '\n';
        return 1;
    }

    // Text that is not a number reads as 0, which the limit below raises to 16 pixels.
    const auto size = argc > 3 ? juce::String (argv[3]).getIntValue() : 256;
    const auto out = cwd.getChildFile (argv[2]);
    // The picture goes to a temporary file first, so a failed write leaves an existing icon as it
    // was.
    juce::TemporaryFile pending (out);
    juce::PNGImageFormat png;
    {
        // The inner block closes the stream before the temporary file replaces the target.
        juce::FileOutputStream stream (pending.getFile());
        if (! stream.openedOk() || ! png.writeImageToStream (paintIcon (panel, knob, juce::jlimit (16, 1024, size)), stream))
        {
            std::cerr << "make_icon: cannot write " << out.getFullPathName() << '\n';
            return 1;
        }
    }
    return pending.overwriteTargetFileWithTemporary() ? 0 : 1;
}
