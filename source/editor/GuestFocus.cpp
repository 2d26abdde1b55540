#include "editor/GuestFocus.h"

namespace hyui
{
namespace
{
void takeNoKeyboardFocus (juce::Component& component)
{
    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : component.getChildren())
        takeNoKeyboardFocus (*child);
}
} // namespace

GuestFocus::GuestFocus (juce::Component& editorToGuard)
    : editor (editorToGuard)
{
    takeNoKeyboardFocus (editor);
    editor.addMouseListener (this, true);
}

GuestFocus::~GuestFocus()
{
    editor.removeMouseListener (this);
    x11::giveFocusToHost (editor);
}

// The plug-in formats' wrappers ask to be brought to the front on a click, which grabs the
// keyboard focus for their window; they set that after the editor joins them, so it is undone here.
void GuestFocus::mouseEnter (const juce::MouseEvent&)
{
    if (auto* topLevel = editor.getTopLevelComponent(); topLevel != &editor)
        topLevel->setBroughtToFrontOnMouseClick (false);
    x11::leaveKeysToHost (editor);
}

// The framework's window takes the keyboard focus on every press of a button; it goes straight back.
void GuestFocus::mouseDown (const juce::MouseEvent&) { x11::giveFocusToHost (editor); }
void GuestFocus::mouseUp (const juce::MouseEvent&) { x11::giveFocusToHost (editor); }
} // namespace hyui
