// Reads the desktop's DPI and steers keyboard focus and X errors between the plug-in window and
// its host. Window work goes through withWindowOf, which supplies the display and window under the
// X lock. The error guard shares three file-level variables with its handler, because Xlib has one
// error handler per process. The define has to precede the JUCE header, which brings in the X
// headers only when it is set. Builds for other systems get empty versions, while the resource
// parser is built everywhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/X11Host.h"

namespace hyui::x11
{
std::optional<double> dpiFromResources (const juce::String& resources)
{
    for (const auto& line : juce::StringArray::fromLines (resources))
    {
        const auto trimmed = line.trim();
        // Only a cheap prefix test: a line such as "Xft.dpiX: 96" passes here and is dropped by
        // the exact name comparison below.
        if (! trimmed.startsWith ("Xft.dpi"))
            continue;

        const auto name = trimmed.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = trimmed.fromFirstOccurrenceOf (":", false, false).trim();
        if (name != "Xft.dpi" || ! value.containsOnly ("0123456789."))
            continue;

        // An empty value passes the character test but reads as 0 and fails the range. A line out
        // of range does not end the search; a later one can still supply the value.
        if (const auto dpi = value.getDoubleValue(); dpi >= 24.0 && dpi <= 960.0)
            return dpi;
    }
    return {};
}
} // namespace hyui::x11

#if JUCE_LINUX || JUCE_BSD

namespace hyui::x11
{
namespace
{
::Display* frameworkDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

juce::X11Symbols& symbols() { return *juce::X11Symbols::getInstance(); }

std::optional<double> dpiFromSettings()
{
    // XSETTINGS holds this value in 1024ths of a DPI, so 98304 means 96.
    if (auto* settings = juce::XWindowSystem::getInstance()->getXSettings())
            if (const auto setting = settings->getSetting ("Xft/DPI"); setting.isValid() && setting.integerValue > 0)
                return setting.integerValue / 1024.0;
    return {};
}

juce::String resourceDatabase (::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Looks the atom up without creating it; None means that no client has ever named such a
    // property.
    const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "RESOURCE_MANAGER");
    if (atom == None)
        return {};

    const auto root = symbols().xRootWindow (display, symbols().xDefaultScreen (display));
    // The length counts 32-bit units, so up to 256 KiB of text is read. Format 8 below means the
    // data is bytes, and numItems is then its length.
    const juce::XWindowSystemUtilities::GetXProperty property (display, root, atom, 0, 1 << 16, false, XA_STRING);
    if (! property.success || property.data == nullptr || property.actualFormat != 8)
        return {};

    return juce::String::fromUTF8 (reinterpret_cast<const char*> (property.data), static_cast<int> (property.numItems));
}

// Runs `use` with the framework's display and the window of `component`, if it has one.
template <typename Use>
void withWindowOf (juce::Component& component, Use&& use)
{
    auto* display = frameworkDisplay();
    auto* peer = component.getPeer();
    if (display == nullptr || peer == nullptr)
        return;

    // Held until `use` returns, so its whole series of requests runs under one lock.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    use (display, reinterpret_cast<::Window> (peer->getNativeHandle()));
}

// The host's window that holds `window`: the one the window manager manages (it carries WM_STATE),
// or without a window manager the outermost one below the root.
::Window hostTopLevel (::Display* display, ::Window window)
{
    const auto wmState = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "WM_STATE");
    ::Window managed = None, outermost = None;

    // Climbs one parent at a time. `outermost` follows every step, while `managed` keeps the first
    // ancestor found with WM_STATE. The starting window itself is not tested, and a window
    // directly below the root yields None.
    for (auto current = window;;)
    {
        ::Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        // Zero means the query failed; whatever was found so far is then the result.
        if (symbols().xQueryTree (display, current, &root, &parent, &children, &count) == 0)
            break;
        // Xlib allocates the child list even though only the parent is wanted.
        if (children != nullptr)
            symbols().xFree (children);
        // Stopping below the root keeps the root window from ever being returned.
        if (parent == None || parent == root)
            break;

        current = outermost = parent;
        if (wmState != None && managed == None)
        {
            const juce::XWindowSystemUtilities::GetXProperty state (display, current, wmState, 0, 2, false, wmState);
            if (state.success && state.actualType == wmState)
                managed = current;
        }
    }
    return managed != None ? managed : outermost;
}

// The handler that was installed before ours, kept for forwarding and for putting back.
int (*hostHandler) (::Display*, XErrorEvent*) = nullptr;
::Display* guardedDisplay = nullptr;
int guardCount = 0;

int handleError (::Display* display, XErrorEvent* event)
{
    // Xlib ignores the value returned here; returning at all is what swallows the error.
    if (display == guardedDisplay)
        return 0;
    return hostHandler != nullptr ? hostHandler (display, event) : 0;
}
} // namespace

std::optional<double> displayDpi()
{
    if (const auto dpi = dpiFromSettings())
        return dpi;
    // The resource database is consulted only when the settings gave nothing.
    if (auto* display = frameworkDisplay())
        return dpiFromResources (resourceDatabase (display));
    return {};
}

void leaveKeysToHost (juce::Component& editor)
{
    withWindowOf (editor, [] (::Display* display, ::Window window)
    {
        XWindowAttributes attributes {};
        if (symbols().xGetWindowAttributes (display, window, &attributes) == 0)
            return;

        constexpr long keyAndFocusEvents = KeyPressMask | KeyReleaseMask | FocusChangeMask;
        // XSelectInput replaces this client's whole mask for the window, so the remaining bits are
        // handed back with it. The request is skipped when none of the three is selected.
        if ((attributes.your_event_mask & keyAndFocusEvents) != 0)
            symbols().xSelectInput (display, window, attributes.your_event_mask & ~keyAndFocusEvents);
    });
}

void giveFocusToHost (juce::Component& editor)
{
    withWindowOf (editor, [] (::Display* display, ::Window window)
    {
        ::Window focus = None;
        int revertTo = 0;
        symbols().xGetInputFocus (display, &focus, &revertTo);
        // Focus held by any other window, the host's own included, is left alone.
        if (focus != window)
            return;

        if (const auto host = hostTopLevel (display, window); host != None)
        {
            symbols().xSetInputFocus (display, host, RevertToParent, CurrentTime);
            // Sends the request now instead of leaving it in Xlib's output buffer.
            symbols().xFlush (display);
        }
    });
}

ErrorGuard::ErrorGuard()
{
    // Guards nest: only the first installs the handler and only the last to go removes it. Saving
    // the handler again would make hostHandler point at handleError itself.
    if (guardCount++ > 0)
        return;

    // Set before the handler goes in, so that its first call can already tell the displays apart.
    guardedDisplay = frameworkDisplay();
    hostHandler = symbols().xSetErrorHandler (handleError);
}

ErrorGuard::~ErrorGuard()
{
    if (--guardCount > 0)
        return;

    // A handler installed after ours may call ours in turn; then ours stays, passing everything on.
    if (const auto current = symbols().xSetErrorHandler (hostHandler); current != handleError)
    {
        // The current handler is learned only by replacing it, so a later one has to be put back.
        // hostHandler stays set, since handleError may still be called through that one.
        symbols().xSetErrorHandler (current);
        guardedDisplay = nullptr;
        return;
    }
    hostHandler = nullptr;
    guardedDisplay = nullptr;
}
} // namespace hyui::x11

#else

namespace hyui::x11
{
std::optional<double> displayDpi() { return {}; }
void leaveKeysToHost (juce::Component&) {}
void giveFocusToHost (juce::Component&) {}
ErrorGuard::ErrorGuard() = default;
ErrorGuard::~ErrorGuard() = default;
} // namespace hyui::x11

#endif
