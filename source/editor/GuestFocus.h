#pragma once

#include "editor/X11Host.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace hyui
{
// Keeps a plug-in window from taking the host's keyboard: none of its controls takes the keyboard
// focus, a click does not make the framework's window around it grab the focus, keys typed over it
// go on to the host, and a focus the window got anyway goes back to the host after a click.
class GuestFocus : private juce::MouseListener
{
public:
    explicit GuestFocus (juce::Component& editor);
    ~GuestFocus() override;

    GuestFocus (const GuestFocus&) = delete;
    GuestFocus& operator= (const GuestFocus&) = delete;

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::Component& editor;
    x11::ErrorGuard errorGuard;
};
} // namespace hyui
