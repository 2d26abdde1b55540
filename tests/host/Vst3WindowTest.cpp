// Opens the built Velmora.vst3's window on an X display, as a DAW does, photographs it and
// clicks in it. Runs under a virtual display (xvfb-run); the photographs are kept for a look.

#include "HostedPlugin.h"
#include "editor/Layout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
using Rect = juce::Rectangle<float>;

// The host's own connection to the display, apart from the framework's and the plug-in's.
class XDisplay
{
public:
    // Like a DAW, the host carries on past X errors: without a window manager some window
    // properties the framework sets are refused.
    XDisplay() : display (XOpenDisplay (nullptr)) { XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; }); }
    ~XDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* get() const { return display; }

    struct WindowPoint
    {
        ::Window window = None;
        int x = 0, y = 0;
    };

    // The innermost window at a point of the screen, and the point in its coordinates.
    WindowPoint innermostWindowAt (juce::Point<int> screen) const
    {
        const auto root = DefaultRootWindow (display);
        WindowPoint found { root, screen.x, screen.y };
        ::Window child = None;
        XTranslateCoordinates (display, root, root, screen.x, screen.y, &found.x, &found.y, &child);

        while (child != None)
        {
            found.window = child;
            XTranslateCoordinates (display, root, child, screen.x, screen.y, &found.x, &found.y, &child);
        }
        return found;
    }

    // A press or release of the left button, delivered to the window under the point as the
    // pointer would.
    void button (juce::Point<int> screen, bool press) const
    {
        const auto target = innermostWindowAt (screen);
        XEvent event {};
        event.xbutton.type = press ? ButtonPress : ButtonRelease;
        event.xbutton.display = display;
        event.xbutton.window = target.window;
        event.xbutton.root = DefaultRootWindow (display);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = target.x;
        event.xbutton.y = target.y;
        event.xbutton.x_root = screen.x;
        event.xbutton.y_root = screen.y;
        event.xbutton.button = Button1;
        event.xbutton.state = press ? 0 : Button1Mask;
        event.xbutton.same_screen = True;
        XSendEvent (display, target.window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush (display);
    }

    // The pointer moved over the window under the point.
    void moveTo (juce::Point<int> screen) const
    {
        const auto target = innermostWindowAt (screen);
        XEvent event {};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display;
        event.xmotion.window = target.window;
        event.xmotion.root = DefaultRootWindow (display);
        event.xmotion.time = CurrentTime;
        event.xmotion.x = target.x;
        event.xmotion.y = target.y;
        event.xmotion.x_root = screen.x;
        event.xmotion.y_root = screen.y;
        event.xmotion.same_screen = True;
        XSendEvent (display, target.window, True, PointerMotionMask, &event);
        XFlush (display);
    }

    // What the screen shows in an area.
    juce::Image photograph (juce::Rectangle<int> area) const
    {
        auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned> (area.getWidth()),
                                static_cast<unsigned> (area.getHeight()), AllPlanes, ZPixmap);
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        if (shot == nullptr)
            return image;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> ((pixel >> 16) & 0xff),
                                                      static_cast<juce::uint8> ((pixel >> 8) & 0xff),
                                                      static_cast<juce::uint8> (pixel & 0xff)));
            }
        XDestroyImage (shot);
        return image;
    }

private:
    ::Display* display;
};

void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (VELMORA_SCREENSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// How many distinct colours an image holds, up to a limit: a blank or unpainted window has one or two.
int distinctColours (const juce::Image& image, int limit = 1000)
{
    std::set<juce::uint32> seen;
    for (int y = 0; y < image.getHeight() && static_cast<int> (seen.size()) < limit; y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            seen.insert (image.getPixelAt (x, y).getARGB());
    return static_cast<int> (seen.size());
}

class Vst3Window : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (display.get(), nullptr) << "no X display: run under xvfb-run";
        plugin = hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName());
        ASSERT_NE (plugin, nullptr);
        hosttest::prepare (*plugin, 48000.0);

        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        frame.addAndMakeVisible (*editor);
        frame.setBounds (editor->getLocalBounds());
        frame.addToDesktop (0);
        frame.setVisible (true);
        settle();
    }

    void TearDown() override
    {
        frame.removeFromDesktop();
        editor.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    // Lets the host and the plug-in handle what is pending and paint.
    void settle()
    {
        runMessageLoop (400);
        frame.setSize (editor->getWidth(), editor->getHeight());
        runMessageLoop (200);
    }

    float scale() const { return static_cast<float> (editor->getWidth()) / hyui::layout::baseWidth; }

    juce::Point<int> centreOf (Rect base) const
    {
        return (frame.getScreenPosition().toFloat() + base.getCentre() * scale()).roundToInt();
    }

    // The plug-in reads its X events when its connection has news; a little pointer motion after
    // the release makes sure events it has already queued are handled too, as in a live session.
    void click (Rect base)
    {
        const auto point = centreOf (base);
        for (const auto press : { true, false })
        {
            display.button (point, press);
            runMessageLoop (40);
        }
        for (int i = 0; i < 3; ++i)
        {
            display.moveTo (point);
            runMessageLoop (40);
        }
        runMessageLoop (150);
    }

    juce::Image photograph (const juce::String& name)
    {
        // The pointer rests on a bare part of the panel, away from any tooltip.
        display.moveTo (centreOf ({ 300.0f, 470.0f, 1.0f, 1.0f }));
        settle();
        const auto image = display.photograph (frame.getScreenBounds());
        saveScreenshot (image, name);
        return image;
    }

    juce::String textOf (const juce::String& parameterName) const
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (100) == parameterName)
                return parameter->getCurrentValueAsText();
        return "(missing)";
    }

    juce::Colour screenColourAt (const juce::Image& image, Rect base, juce::Point<float> within) const
    {
        const auto point = ((base.getPosition() + within) * scale()).roundToInt();
        return image.getPixelAt (point.x, point.y);
    }

    XDisplay display;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component frame;
};

TEST_F (Vst3Window, OpensAtItsBaseSizeAndPaintsThePanel)
{
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 650);

    const auto image = photograph ("window 100 %");
    EXPECT_GT (distinctColours (image), 500);

    // The lit REVERB button glows amber; the unlit DELAY button beside it is grey.
    const auto reverb = hyui::layout::programButtons()[0];
    const auto lit = screenColourAt (image, reverb, { reverb.getWidth() / 2, reverb.getHeight() - 6 });
    EXPECT_GT (lit.getRed(), lit.getBlue() + 60) << lit.toDisplayString (false);
    const auto delay = hyui::layout::programButtons()[1];
    const auto unlit = screenColourAt (image, delay, { delay.getWidth() / 2, delay.getHeight() - 6 });
    EXPECT_LT (std::abs (unlit.getRed() - unlit.getBlue()), 40) << unlit.toDisplayString (false);
}

TEST_F (Vst3Window, ClicksOnAProgramButtonAndAPillReachTheHost)
{
    click (hyui::layout::programButtons()[4]);
    EXPECT_EQ (textOf ("Program"), "Echo");

    click (hyui::layout::bottomButtons()[0]);
    EXPECT_EQ (textOf ("Wet only"), "On");
    click (hyui::layout::bottomButtons()[0]);
    EXPECT_EQ (textOf ("Wet only"), "Off");
}

TEST_F (Vst3Window, FollowsTheHostToOneHundredAndFiftyPercentAndShowsTheSecondMachine)
{
    editor->setSize (1500, 975);
    settle();
    ASSERT_EQ (editor->getWidth(), 1500);
    ASSERT_EQ (editor->getHeight(), 975);
    photograph ("window 150 %");

    click (hyui::layout::dualButtons()[0]);
    EXPECT_EQ (textOf ("Dual"), "On");
    click (hyui::layout::dualButtons()[2]);
    click (hyui::layout::programButtons()[5]);
    EXPECT_EQ (textOf ("Program 2"), "Space");
    EXPECT_EQ (textOf ("Program"), "Reverb");
    click (hyui::layout::dualButtons()[4]);
    EXPECT_EQ (textOf ("Dual routing"), "Series");

    photograph ("window 150 % dual second machine");
    editor->setSize (1000, 650);
    photograph ("window 100 % dual second machine");
}

// Noise through the plug-in on a thread of its own, as a host's audio thread runs beside the
// window; counts the output samples that were not finite.
class AudioWhileTheWindowWorks
{
public:
    explicit AudioWhileTheWindowWorks (juce::AudioPluginInstance& plugin)
        : thread ([this, &plugin] {
              std::mt19937 random (11);
              std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
              juce::AudioBuffer<float> buffer (2, 256);
              juce::MidiBuffer midi;
              while (running)
              {
                  for (int c = 0; c < 2; ++c)
                      for (int i = 0; i < buffer.getNumSamples(); ++i)
                          buffer.setSample (c, i, noise (random));
                  plugin.processBlock (buffer, midi);
                  for (int c = 0; c < 2; ++c)
                      for (int i = 0; i < buffer.getNumSamples(); ++i)
                          nonFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
              }
          })
    {
    }

    int stop()
    {
        running = false;
        thread.join();
        return nonFinite;
    }

private:
    std::atomic<bool> running { true };
    std::atomic<int> nonFinite { 0 };
    std::thread thread;
};

TEST_F (Vst3Window, OpensClosesAndResizesThroughEverySizeWhileAudioRuns)
{
    AudioWhileTheWindowWorks audio (*plugin);
    constexpr int widths[] = { 500, 750, 1000, 1250, 1500, 2000 };

    for (int round = 0; round < 3; ++round)
    {
        frame.removeChildComponent (editor.get());
        editor.reset();
        runMessageLoop (50);

        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        frame.addAndMakeVisible (*editor);
        runMessageLoop (100); // the window's refresh timer ticks a few times

        for (const auto width : widths)
        {
            editor->setSize (width, width * 650 / 1000);
            frame.setSize (editor->getWidth(), editor->getHeight());
            runMessageLoop (60);
            EXPECT_EQ (editor->getWidth(), width) << "round " << round;
        }
    }
    EXPECT_EQ (audio.stop(), 0);
}
} // namespace
