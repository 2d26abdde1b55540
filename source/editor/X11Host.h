#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// What the plug-in window needs of the X display it shares with its host. Elsewhere these do nothing.
namespace hyui::x11
{
// The display's DPI as desktop programs read it: the XSETTINGS value "Xft/DPI", else the X
// resource "Xft.dpi"; nothing when neither is set.
std::optional<double> displayDpi();

// The value of "Xft.dpi" in the text of the X resource database, if it is there and sensible.
std::optional<double> dpiFromResources (const juce::String& resources);

// Stops the window of `editor` from taking key and focus events, so that keys typed while the
// pointer is over it reach the host's window around it.
void leaveKeysToHost (juce::Component& editor);

// If the keyboard focus is on the window of `editor`, hands it to the host's top-level window.
void giveFocusToHost (juce::Component& editor);

// While one exists, X errors on the framework's own connection to the display are ignored rather
// than passed to the handler the host installed for its connection: a request about a window the
// host has just destroyed must not end the host. Errors on every other connection still reach it.
class ErrorGuard
{
public:
    ErrorGuard();
    ~ErrorGuard();

    ErrorGuard (const ErrorGuard&) = delete;
    ErrorGuard& operator= (const ErrorGuard&) = delete;
};
} // namespace hyui::x11
