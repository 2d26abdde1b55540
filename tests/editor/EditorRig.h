#pragma once

#include "editor/HalyardEditor.h"
#include "processor/HalyardProcessor.h"

#include <gtest/gtest.h>

namespace juce
{
// The framework's own dispatch step: the plug-in's shared code is built without modal loops,
// so it has no runDispatchLoopUntil.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editorrig
{
// A real window on a real processor, the way a host opens it.
struct EditorRig
{
    HalyardProcessor processor;
    std::unique_ptr<HalyardEditor> editor;

    void open() { editor.reset (dynamic_cast<HalyardEditor*> (processor.createEditorIfNeeded())); }

    template <typename Control>
    Control& control (const juce::String& id)
    {
        auto* found = dynamic_cast<Control*> (editor->findChildWithID (id));
        if (found == nullptr)
            throw std::runtime_error ("no control " + id.toStdString());
        return *found;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    // Sets a parameter to a value in its own units, as an automation lane would.
    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float valueOf (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // Delivers what is waiting on the message queue (a button's click arrives as a posted
    // message), then runs the refresh tick the window's timer would run next.
    void settle()
    {
        for (auto delivered = true; delivered;)
            delivered = juce::dispatchNextMessageOnSystemQueue (true);
        editor->refreshTick();
    }

    // A click as the button handles it: the press and release of the mouse.
    void click (const juce::String& id)
    {
        control<juce::Button> (id).triggerClick();
        settle();
    }
};
} // namespace editorrig
