/*
 * Plays the part of a DAW towards one VST3 plug-in, from dlopen to dlclose. Module yields the
 * factory, Plugin builds a connected component and controller from it, and Editor embeds the
 * controller's view in an X window. The view reaches the RunLoop through its PlugFrame, and its
 * descriptors and timers are served only while runOnce is being called. Editor, Plugin and Module
 * must be destroyed in that order, because the objects the first two hold run code from the
 * library that Module closes.
 */
#include "RawVst3Host.h"

#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rawhost
{
namespace
{
using namespace Steinberg;

// TUID is an array type, so as parameters these are pointers, and == would compare addresses
// instead of the 16 bytes.
bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

// Hands out `self` as the one interface it implements, and as FUnknown.
tresult answerQuery (FUnknown* self, const TUID asked, const TUID implemented, void** object)
{
    // The FUnknown pointer also serves as the interface pointer, because each host class here
    // derives from one interface alone.
    if (sameIid (asked, FUnknown_iid) || sameIid (asked, implemented))
    {
        *object = self;
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

// Interface and iid must name the same interface, since the cast from void* checks nothing. The
// reference that comes with a new object passes to the Owned pointer, which releases it.
template <typename Interface>
Owned<Interface> createFrom (IPluginFactory& factory, const TUID classId, const TUID iid)
{
    void* object = nullptr;
    if (factory.createInstance (classId, iid, &object) != kResultOk)
        return nullptr;
    return Owned<Interface> (static_cast<Interface*> (object));
}

// Looks at the first audio bus only; a plug-in without one in this direction counts as having 0
// channels.
int32 channelsOf (Vst::IComponent& component, Vst::BusDirection direction)
{
    Vst::BusInfo info {};
    return component.getBusInfo (Vst::kAudio, direction, 0, info) == kResultOk ? info.channelCount : 0;
}
} // namespace

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char text[] = "Velmora unload test";
    std::fill (name, name + 128, 0);
    // Widens each char to a 16-bit one. The range includes the terminating zero, so 20 of the 128
    // places are written.
    std::copy (std::begin (text), std::end (text), name);
    return kResultOk;
}

// A plug-in that asks the host to make an object, such as a message, gets null and has to manage
// without it.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** object)
{
    *object = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID iid, void** object)
{
    return answerQuery (this, iid, Vst::IHostApplication_iid, object);
}

//==============================================================================
tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // One handler may be listed several times with different descriptors; unregistering it removes
    // all of its entries at once.
    handlers.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    std::erase_if (handlers, [handler] (const Handler& h) { return h.handler == handler; });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // An interval of zero would be due at every pass and bring the wait in runOnce down to
    // nothing.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    const std::chrono::milliseconds interval (milliseconds);
    timers.push_back ({ handler, interval, std::chrono::steady_clock::now() + interval });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    std::erase_if (timers, [handler] (const Timer& t) { return t.handler == handler; });
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** object)
{
    return answerQuery (this, iid, Linux::IRunLoop_iid, object);
}

// Both fields are compared, because a handler can be registered for more than one descriptor.
bool RunLoop::isRegistered (const Handler& candidate) const
{
    return std::any_of (handlers.begin(), handlers.end(), [&] (const Handler& h) { return h.handler == candidate.handler && h.fd == candidate.fd; });
}

void RunLoop::runOnce (std::chrono::milliseconds wait)
{
    // Shortens the wait to the nearest timer. Rounding up keeps poll from returning just too
    // early: with 3.2 ms left, a wait of 10 ms becomes 4 ms. An overdue timer gives 0, because
    // poll takes a negative timeout as waiting without end.
    for (const auto& timer : timers)
        wait = std::min (wait, std::chrono::ceil<std::chrono::milliseconds> (std::max (timer.due - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero())));

    std::vector<pollfd> descriptors;
    for (const auto& h : handlers)
        descriptors.push_back ({ h.fd, POLLIN, 0 });
    // A timeout gives 0 and a failure or interrupting signal -1; both skip the handlers and go on
    // to the timers.
    if (poll (descriptors.data(), descriptors.size(), static_cast<int> (wait.count())) > 0)
    {
        // A handler may unregister itself or another while it runs.
        const auto registered = handlers;
        // The copy has the same order as the descriptors, so index i fits both even when the live
        // list shrinks. POLLHUP and POLLERR arrive unasked and are passed on too, so that a
        // handler learns of a closed connection.
        for (size_t i = 0; i < descriptors.size(); ++i)
            if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isRegistered (registered[i]))
                registered[i].handler->onFDIsSet (registered[i].fd);
    }
    runDueTimers();
}

void RunLoop::runDueTimers()
{
    // The due handlers are collected before the first is called, since onTimer may change the
    // timer list and invalidate an iterator. The next due time counts from now, not from the
    // missed one: a 10 ms timer reached 35 ms late fires once, not several times in a row.
    const auto now = std::chrono::steady_clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (auto& timer : timers)
        if (timer.due <= now)
        {
            due.push_back (timer.handler);
            timer.due = now + timer.interval;
        }
    // Checked again just before the call, because an earlier handler in this pass may have
    // unregistered this one.
    for (auto* handler : due)
        if (std::any_of (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }))
            handler->onTimer();
}

//==============================================================================
tresult PLUGIN_API PlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    // X rejects a window with a side of 0, hence the minimum of 1. The sync makes the server deal
    // with the new size before the view is told of it.
    XResizeWindow (display, window, static_cast<unsigned> (std::max (1, newSize->getWidth())), static_cast<unsigned> (std::max (1, newSize->getHeight())));
    XSync (display, False);
    return view->onSize (newSize);
}

tresult PLUGIN_API PlugFrame::queryInterface (const TUID iid, void** object)
{
    // A view on Linux looks for the run loop by querying its frame, so this one request is passed
    // on.
    if (sameIid (iid, Linux::IRunLoop_iid))
        return runLoop.queryInterface (iid, object);
    return answerQuery (this, iid, IPlugFrame_iid, object);
}

//==============================================================================
Module::Module (const std::string& libraryPath)
{
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not at some later call.
    // RTLD_LOCAL keeps the plug-in's symbols from being used by libraries loaded afterwards.
    library = dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        error = dlerror();
        return;
    }

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (PLUGIN_API*) ();
    const auto enter = reinterpret_cast<EntryFunction> (dlsym (library, "ModuleEntry"));
    const auto makeFactory = reinterpret_cast<FactoryFunction> (dlsym (library, "GetPluginFactory"));
    // ModuleExit is looked up now so that the destructor can call it without a check. After a
    // failure here the factory stays null, and the destructor still closes the library.
    if (enter == nullptr || makeFactory == nullptr || dlsym (library, "ModuleExit") == nullptr)
    {
        error = "the library lacks an entry point";
        return;
    }
    entered = enter (library);
    if (! entered)
    {
        error = "ModuleEntry refused";
        return;
    }
    factory.reset (makeFactory());
    if (factory == nullptr)
        error = "GetPluginFactory gave no factory";
}

Module::~Module()
{
    // Releasing the factory runs library code, so it comes before ModuleExit and dlclose.
    // ModuleExit is called only if ModuleEntry succeeded.
    factory.reset();
    if (entered)
        reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")) ();
    if (library != nullptr)
        dlclose (library);
}

//==============================================================================
Plugin::Plugin (IPluginFactory& factory, HostApplication& host)
{
    // Takes the first audio effect class that yields a component; if creating one fails, the
    // search goes on to the next class.
    for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            component = createFrom<Vst::IComponent> (factory, info.cid, Vst::IComponent_iid);
    }
    if (component == nullptr || component->initialize (&host) != kResultOk)
    {
        // Dropped without terminate, since it was not initialised. From here on a component that
        // is not null has been initialised, and the destructor relies on that; the same holds for
        // the controller below.
        component.reset();
        return;
    }

    TUID controllerClass {};
    if (component->getControllerClassId (controllerClass) == kResultOk)
        controller = createFrom<Vst::IEditController> (factory, controllerClass, Vst::IEditController_iid);
    if (controller == nullptr || controller->initialize (&host) != kResultOk)
    {
        controller.reset();
        return;
    }

    componentPoint = queryFrom<Vst::IConnectionPoint> (*component, Vst::IConnectionPoint_iid);
    controllerPoint = queryFrom<Vst::IConnectionPoint> (*controller, Vst::IConnectionPoint_iid);
    // The processor is then still null and isValid gives false. Because it is fetched last, having
    // one means that all the steps before it were reached.
    if (componentPoint == nullptr || controllerPoint == nullptr)
        return;
    componentPoint->connect (controllerPoint.get());
    controllerPoint->connect (componentPoint.get());
    processor = queryFrom<Vst::IAudioProcessor> (*component, Vst::IAudioProcessor_iid);
}

Plugin::~Plugin()
{
    // Undoes the constructor in reverse: the two halves let go of each other while both still
    // work, the extra interfaces are released, and then each half is terminated before its last
    // pointer goes.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint.get());
        controllerPoint->disconnect (componentPoint.get());
    }
    componentPoint.reset();
    controllerPoint.reset();
    processor.reset();
    if (controller != nullptr)
        controller->terminate();
    controller.reset();
    if (component != nullptr)
        component->terminate();
    component.reset();
}

bool Plugin::process (double sampleRate, int blockSize, int numBlocks)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    // The setup has to precede activation, as VST3 allows it only while the component is inactive.
    // Call this only when isValid is true, for the processor is used unchecked.
    if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        return false;
    processor->setProcessing (true);

    const auto inputs = channelsOf (*component, Vst::kInput), outputs = channelsOf (*component, Vst::kOutput);
    // Inputs come first and outputs after them, each with its own buffer. With 2 in and 2 out,
    // pointers 0 and 1 are the inputs, and the output bus starts at pointer 2.
    std::vector<std::vector<float>> channels (static_cast<size_t> (inputs + outputs), std::vector<float> (static_cast<size_t> (blockSize)));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back (channel.data());

    Vst::AudioBusBuffers inputBus {}, outputBus {};
    inputBus.numChannels = inputs;
    inputBus.channelBuffers32 = pointers.data();
    outputBus.numChannels = outputs;
    outputBus.channelBuffers32 = pointers.data() + inputs;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;

    auto finite = true;
    for (int block = 0; block < numBlocks && finite; ++block)
    {
        // The sample index runs on across blocks, so the sine has no jump at a border: with 512
        // samples a block, block 1 starts at sample 512.
        for (int32 c = 0; c < inputs; ++c)
            for (int i = 0; i < blockSize; ++i)
                channels[static_cast<size_t> (c)][static_cast<size_t> (i)] = 0.5f * std::sin (0.03f * static_cast<float> (block * blockSize + i));
        finite = processor->process (data) == kResultOk;
        for (int32 c = inputs; c < inputs + outputs && finite; ++c)
            finite = std::all_of (channels[static_cast<size_t> (c)].begin(), channels[static_cast<size_t> (c)].end(), [] (float s) { return std::isfinite (s); });
    }

    // Reached after a bad block too, so the plug-in is stopped and deactivated before the result
    // is given.
    processor->setProcessing (false);
    return component->setActive (false) == kResultOk && finite;
}

//==============================================================================
Editor::Editor (Vst::IEditController& controller, Display* displayIn, RunLoop& loop) : display (displayIn), runLoop (loop)
{
    view.reset (controller.createView (Vst::ViewType::kEditor));
    if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return;

    ViewRect size {};
    view->getSize (&size);
    window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned> (std::max (1, size.getWidth())),
                                  static_cast<unsigned> (std::max (1, size.getHeight())), 0, 0, BlackPixel (display, DefaultScreen (display)));
    XMapWindow (display, window);
    // The window must exist on the server before its id is handed over, because the plug-in may
    // use it through a connection of its own.
    XSync (display, False);

    frame = std::make_unique<PlugFrame> (display, window, runLoop);
    // The frame is set before attaching, so that the view can already reach the run loop inside
    // attached.
    view->setFrame (frame.get());
    attached = view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) == kResultTrue;
}

Editor::~Editor()
{
    // The view is removed and released while the host's window still exists; destroying the window
    // first would take the plug-in's child window with it.
    if (attached)
        view->removed();
    if (view != nullptr)
        view->setFrame (nullptr);
    view.reset();
    if (window != None)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }
}

bool Editor::runUntilShown (std::chrono::milliseconds deadline)
{
    const auto giveUpAt = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < giveUpAt)
    {
        // Short passes let the window be checked about every 10 ms, or sooner when events or
        // timers end the wait. A deadline of zero gives false without running the loop.
        runLoop.runOnce (std::chrono::milliseconds (10));
        if (plugInWindowIsViewable())
            return true;
    }
    return false;
}

// The plug-in's window is a child of the host's; shown, it is mapped and has drawn its picture over
// the host window's black.
bool Editor::plugInWindowIsViewable() const
{
    ::Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;
    auto viewable = false;
    for (unsigned i = 0; i < count && ! viewable; ++i)
    {
        XWindowAttributes attributes {};
        // A child that has vanished since the query gives 0 and is passed over. IsViewable also
        // requires its ancestors to be mapped.
        viewable = XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
    }
    if (children != nullptr)
        XFree (children);
    if (! viewable)
        return false;

    XWindowAttributes host {};
    XGetWindowAttributes (display, window, &host);
    // Reading the host's window also takes in the visible pixels of its children, which is where
    // the plug-in draws.
    auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (host.width), static_cast<unsigned> (host.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    auto drawn = false;
    const auto black = BlackPixel (display, DefaultScreen (display));
    // Every seventh pixel each way is enough to find a picture: 700 by 350 needs at most 5000
    // reads. The first one that is not black ends both loops.
    for (int y = 0; y < host.height && ! drawn; y += 7)
        for (int x = 0; x < host.width && ! drawn; x += 7)
            drawn = XGetPixel (image, x, y) != black;
    XDestroyImage (image);
    return drawn;
}
} // namespace rawhost
