// Opens the built Velmora.vst3's window on an X display, as a DAW does, photographs it and
// clicks in it. Runs under a virtual display (xvfb-run); the photographs are kept for a look.

#include "HostedPlugin.h"
#include "editor/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
using Rect = juce::Rectangle<float>;

// The windows named by the X errors that reached the host's error handler, from any connection.
std::vector<XID>& windowsNamedByErrorsAtTheHost()
{
    static std::vector<XID> windows;
    return windows;
}

// The host's own connection to the display, apart from the framework's and the plug-in's.
class XDisplay
{
public:
    // Like a DAW, the host carries on past X errors: without a window manager some window
    // properties the framework sets are refused. (A GTK host's handler ends the program.)
    XDisplay() : display (XOpenDisplay (nullptr))
    {
        XSetErrorHandler ([] (::Display*, XErrorEvent* error) {
            windowsNamedByErrorsAtTheHost().push_back (error->resourceid);
            return 0;
        });
    }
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

    // The windows on show two levels inside a window: where the framework's host puts a plug-in's
    // own window, inside a window of its own that embeds it.
    std::vector<::Window> shownGrandchildren (::Window window) const
    {
        std::vector<::Window> shown;
        for (const auto child : childrenOf (window))
            for (const auto grandchild : childrenOf (child))
                if (const auto attributes = attributesOf (grandchild); attributes.map_state == IsViewable)
                    shown.push_back (grandchild);
        return shown;
    }

    std::vector<juce::Point<int>> sizesOfShownGrandchildren (::Window window) const
    {
        std::vector<juce::Point<int>> sizes;
        for (const auto shown : shownGrandchildren (window))
        {
            const auto attributes = attributesOf (shown);
            sizes.push_back ({ attributes.width, attributes.height });
        }
        return sizes;
    }

    // The name of a window that existed and no longer does.
    ::Window windowThatIsGone() const
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow (display, window);
        XSync (display, False);
        return window;
    }

    // The message with which a drag from `source` enters `window`, offering more than three types
    // (so that the window reads them from the source).
    void sendDragEnter (::Window window, ::Window source) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "XdndEnter", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (source);
        event.xclient.data.l[1] = (3L << 24) | 1;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    XWindowAttributes attributesOf (::Window window) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        return attributes;
    }

    // What the screen shows in an area as the X server sends it: quick to take and to compare.
    struct Snapshot
    {
        std::vector<char> bytes;
        bool blank = true; // one colour all over
    };

    Snapshot snapshot (juce::Rectangle<int> area) const
    {
        Snapshot taken;
        auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned> (area.getWidth()),
                                static_cast<unsigned> (area.getHeight()), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return taken;

        taken.bytes.assign (shot->data, shot->data + shot->bytes_per_line * shot->height);
        const auto corner = XGetPixel (shot, 0, 0);
        for (int y = 0; y < area.getHeight() && taken.blank; y += 5)
            for (int x = 0; x < area.getWidth() && taken.blank; x += 5)
                taken.blank = XGetPixel (shot, x, y) == corner;
        XDestroyImage (shot);
        return taken;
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
    std::vector<::Window> childrenOf (::Window window) const
    {
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        std::vector<::Window> found;
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            found.assign (children, children + count);
            XFree (children);
        }
        return found;
    }

    ::Display* display;
};

// Runs the message loop in short steps until the condition holds, for five seconds at most;
// tells whether it came to hold.
bool runMessageLoopUntil (const std::function<bool()>& condition)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 5000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= giveUpAt)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// The host's window around the plug-in's editor, which follows the editor's size as a DAW's
// plug-in window does.
struct HostWindow : juce::Component
{
    void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }
};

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

    ::Window frameWindow() const { return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_int> (frame.getWindowHandle())); }

    bool showsThePluginWindowAtTheEditorsSize() const
    {
        const auto sizes = display.sizesOfShownGrandchildren (frameWindow());
        return std::find (sizes.begin(), sizes.end(), juce::Point { editor->getWidth(), editor->getHeight() }) != sizes.end();
    }

    bool showsNoPluginWindow() const { return display.sizesOfShownGrandchildren (frameWindow()).empty(); }

    // The window's picture is complete once it is not blank and has stayed the same over a few of
    // the plug-in's 33 ms refresh ticks.
    bool awaitCompletePicture()
    {
        constexpr juce::uint32 quietMilliseconds = 100;
        XDisplay::Snapshot last;
        auto lastChange = juce::Time::getMillisecondCounter();
        return runMessageLoopUntil ([&] {
            auto now = display.snapshot (frame.getScreenBounds());
            const auto time = juce::Time::getMillisecondCounter();
            if (now.bytes != last.bytes)
            {
                last = std::move (now);
                lastChange = time;
                return false;
            }
            return ! last.blank && time - lastChange >= quietMilliseconds;
        });
    }

    // Lets the host and the plug-in handle what is pending: the plug-in's window shows at the
    // editor's size, with its picture complete.
    void settle()
    {
        EXPECT_TRUE (runMessageLoopUntil ([this] { return showsThePluginWindowAtTheEditorsSize(); }))
            << "the plug-in's window does not show at " << editor->getWidth() << " x " << editor->getHeight();
        EXPECT_TRUE (awaitCompletePicture()) << "the window's picture stays blank or keeps changing";
    }

    float scale() const { return static_cast<float> (editor->getWidth()) / hyui::layout::baseWidth; }

    juce::Point<int> centreOf (Rect base) const
    {
        return (frame.getScreenPosition().toFloat() + base.getCentre() * scale()).roundToInt();
    }

    // A click, then the message loop until it has done what it should and the window has caught
    // up, as a user waits to see it before clicking on. The plug-in reads its X events when its
    // connection has news; a little pointer motion while the host waits makes sure events it has
    // already queued are handled too, as in a live session.
    void click (Rect base, const std::function<bool()>& done)
    {
        const auto point = centreOf (base);
        display.button (point, true);
        display.button (point, false);
        EXPECT_TRUE (runMessageLoopUntil ([&] {
            if (done())
                return true;
            display.moveTo (point);
            return false;
        })) << "the click at " << base.toString() << " did nothing";
        EXPECT_TRUE (awaitCompletePicture()) << "the window's picture keeps changing after the click at " << base.toString();
    }

    std::function<bool()> hostShows (const juce::String& parameterName, const juce::String& text) const
    {
        return [this, parameterName, text] { return textOf (parameterName) == text; };
    }

    // A pill's face on the screen lit in its colour rather than grey.
    std::function<bool()> screenShowsLit (Rect pill) const
    {
        return [this, pill] {
            const auto point = centreOf ({ pill.getX(), pill.getBottom() - 6.0f, pill.getWidth(), 0.0f });
            const auto face = display.photograph ({ point.x, point.y, 1, 1 }).getPixelAt (0, 0);
            const auto spread = juce::jmax (face.getRed(), face.getGreen(), face.getBlue()) - juce::jmin (face.getRed(), face.getGreen(), face.getBlue());
            return spread > 60;
        };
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
    HostWindow frame;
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
    click (hyui::layout::programButtons()[4], hostShows ("Program", "Echo"));
    EXPECT_EQ (textOf ("Program"), "Echo");

    click (hyui::layout::bottomButtons()[0], hostShows ("Wet only", "On"));
    EXPECT_EQ (textOf ("Wet only"), "On");
    click (hyui::layout::bottomButtons()[0], hostShows ("Wet only", "Off"));
    EXPECT_EQ (textOf ("Wet only"), "Off");
}

TEST_F (Vst3Window, FollowsTheHostToOneHundredAndFiftyPercentAndShowsTheSecondMachine)
{
    editor->setSize (1500, 975);
    settle();
    ASSERT_EQ (editor->getWidth(), 1500);
    ASSERT_EQ (editor->getHeight(), 975);
    photograph ("window 150 %");

    click (hyui::layout::dualButtons()[0], hostShows ("Dual", "On"));
    EXPECT_EQ (textOf ("Dual"), "On");
    click (hyui::layout::dualButtons()[2], screenShowsLit (hyui::layout::dualButtons()[2]));
    click (hyui::layout::programButtons()[5], hostShows ("Program 2", "Space"));
    EXPECT_EQ (textOf ("Program 2"), "Space");
    EXPECT_EQ (textOf ("Program"), "Reverb");
    click (hyui::layout::dualButtons()[4], hostShows ("Dual routing", "Series"));
    EXPECT_EQ (textOf ("Dual routing"), "Series");

    photograph ("window 150 % dual second machine");
    editor->setSize (1000, 650);
    photograph ("window 100 % dual second machine");
}

// A DAW's shortcuts (the space bar for the transport) work while the pointer is over a plug-in's
// window: the keys typed there go on to the host's window around it, before and after clicks.
// (Where the keyboard focus goes after a click is the host's to decide; this host hands it to
// the plug-in, so the real hosts' tests check that.)
TEST_F (Vst3Window, KeysTypedOverTheWindowGoOnToTheHost)
{
    const auto presetBox = hyui::layout::presetBox();
    const Rect clicked[] = { hyui::layout::machineKnobs()[1], hyui::layout::bottomButtons()[1],
                             presetBox.withWidth (presetBox.getHeight()) };
    for (const auto& base : clicked)
    {
        click (base, [] { return true; });
        const auto pluginWindows = display.shownGrandchildren (frameWindow());
        ASSERT_EQ (pluginWindows.size(), 1u);
        EXPECT_EQ (display.attributesOf (pluginWindows[0]).all_event_masks & (KeyPressMask | KeyReleaseMask), 0)
            << "the plug-in's window takes the keys typed over it, after a click at " << base.toString();
    }
}

// A window named to the plug-in may be gone by the time the plug-in asks about it: Ardour destroys
// its plug-in window, and the window manager's frame with it, while an XEmbed focus message is on
// its way; a drag's source may quit. The X error that follows is on the plug-in's own connection
// to the display, and the plug-in keeps it from the host's handler, which in a GTK host ends the
// program.
TEST_F (Vst3Window, KeepsTheXErrorsOfItsOwnConnectionFromTheHost)
{
    const auto pluginWindows = display.shownGrandchildren (frameWindow());
    ASSERT_EQ (pluginWindows.size(), 1u);

    const auto gone = display.windowThatIsGone();
    display.sendDragEnter (pluginWindows[0], gone);
    const auto errorReachedTheHost = [gone] {
        const auto& named = windowsNamedByErrorsAtTheHost();
        return std::find (named.begin(), named.end(), gone) != named.end();
    };
    EXPECT_FALSE (runMessageLoopUntil ([&] {
        display.moveTo (centreOf ({ 300.0f, 470.0f, 1.0f, 1.0f }));
        return errorReachedTheHost();
    })) << "an X error of the plug-in's reached the host's handler";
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
        EXPECT_TRUE (runMessageLoopUntil ([this] { return showsNoPluginWindow(); })) << "round " << round;

        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        frame.addAndMakeVisible (*editor);
        EXPECT_TRUE (runMessageLoopUntil ([this] { return showsThePluginWindowAtTheEditorsSize(); })) << "round " << round;

        for (const auto width : widths)
        {
            editor->setSize (width, width * 650 / 1000);
            EXPECT_TRUE (runMessageLoopUntil ([this] { return showsThePluginWindowAtTheEditorsSize(); })) << width << ", round " << round;
            EXPECT_EQ (editor->getWidth(), width) << "round " << round;
        }
    }
    EXPECT_EQ (audio.stop(), 0);
}
} // namespace
