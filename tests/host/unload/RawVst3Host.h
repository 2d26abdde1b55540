#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// A VST3 host made of the interfaces alone, with nothing of a framework inside the program: it
// opens a plug-in's library, makes one instance, processes, shows the plug-in's window in an X
// window of its own, and closes the library again, so that a test can see what the library
// leaves behind in the process.
namespace rawhost
{
// The host's side of the conversation. Its objects live as long as the host and are not counted.
class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The host's event loop as a plug-in on Linux sees it: the plug-in registers the descriptors it
// reads (its display connection) and its timers, and the host calls it back when one is ready.
class RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // Waits up to `wait` for a registered descriptor to become readable, calls the handlers of
    // those that are, then the timers that are due.
    void runOnce (std::chrono::milliseconds wait);

    // Whether the plug-in still has a descriptor or a timer registered.
    bool isInUse() const { return ! handlers.empty() || ! timers.empty(); }

private:
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    bool isRegistered (const Handler& candidate) const;
    void runDueTimers();

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

// The host window a plug-in view sits in. It hands the plug-in the host's run loop, and follows
// the view's size when the view asks.
class PlugFrame final : public Steinberg::IPlugFrame
{
public:
    PlugFrame (Display* displayIn, ::Window windowIn, RunLoop& loop) : display (displayIn), window (windowIn), runLoop (loop) {}

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Display* display;
    ::Window window;
    RunLoop& runLoop;
};

// An interface pointer the holder releases.
template <typename Interface>
struct Releaser
{
    void operator() (Interface* object) const { object->release(); }
};
template <typename Interface>
using Owned = std::unique_ptr<Interface, Releaser<Interface>>;

// Asks an object for another of its interfaces.
template <typename Interface>
Owned<Interface> queryFrom (Steinberg::FUnknown& object, const Steinberg::TUID iid)
{
    void* found = nullptr;
    if (object.queryInterface (iid, &found) != Steinberg::kResultOk)
        return nullptr;
    return Owned<Interface> (static_cast<Interface*> (found));
}

// The plug-in's library, open from construction to destruction: opened with dlopen as hosts do,
// entered with ModuleEntry and left with ModuleExit before it is closed.
class Module
{
public:
    explicit Module (const std::string& libraryPath);
    ~Module();

    bool isOpen() const { return factory != nullptr; }
    Steinberg::IPluginFactory& getFactory() const { return *factory; }
    // What dlopen or the library's entry said when the library could not be opened.
    const std::string& getError() const { return error; }

private:
    void* library = nullptr;
    bool entered = false;
    Owned<Steinberg::IPluginFactory> factory;
    std::string error;
};

// One instance of the library's audio effect: its component and controller, initialised and
// connected to each other as a host connects them.
class Plugin
{
public:
    Plugin (Steinberg::IPluginFactory& factory, HostApplication& host);
    ~Plugin();

    bool isValid() const { return processor != nullptr && controller != nullptr; }

    // Sets up, activates and processes the given number of blocks of a sine, then stops
    // processing again. False if the plug-in refused a step or gave a sample that is not finite.
    bool process (double sampleRate, int blockSize, int numBlocks);

    Steinberg::Vst::IEditController& getController() const { return *controller; }

private:
    Owned<Steinberg::Vst::IComponent> component;
    Owned<Steinberg::Vst::IEditController> controller;
    Owned<Steinberg::Vst::IAudioProcessor> processor;
    Owned<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
};

// The plug-in's editor, attached to an X window of the host's making from construction to
// destruction.
class Editor
{
public:
    Editor (Steinberg::Vst::IEditController& controller, Display* display, RunLoop& runLoop);
    ~Editor();

    bool isAttached() const { return attached; }

    // Runs the host's loop until the plug-in's window shows inside the host's, for at most
    // `deadline`.
    bool runUntilShown (std::chrono::milliseconds deadline);

private:
    bool plugInWindowIsViewable() const;

    Display* display;
    RunLoop& runLoop;
    ::Window window = None;
    std::unique_ptr<PlugFrame> frame;
    Owned<Steinberg::IPlugView> view;
    bool attached = false;
};
} // namespace rawhost
