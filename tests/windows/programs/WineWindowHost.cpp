// Opens the VST3's window as a Windows host does, for a test to photograph under Wine:
//   wine_window_host
// The window, titled "Velmora under Wine", has no frame of ours: the screen shows the plug-in's
// window alone. Asked to close it (as a window manager's close button asks), the host deletes the
// editor and the plug-in and ends with 0; without that request it gives up after two minutes
// with 3. HostedPlugin.h names the plug-in.

#include "HostedPlugin.h"

#include <iostream>

namespace
{
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editorToShow) : editor (editorToShow)
    {
        setName ("Velmora under Wine");
        // The framework draws a window that is not opaque with UpdateLayeredWindow; Wine 8 never
        // put such a window on the screen.
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setTopLeftPosition (40, 40);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasCloseButton);
        setVisible (true);
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void userTriedToCloseWindow() override { closeRequested = true; }

    bool closeRequested = false;

private:
    juce::AudioProcessorEditor& editor;
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    auto plugin = hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName());
    if (plugin == nullptr)
    {
        std::cerr << "cannot load " << hosttest::vst3Bundle.getFullPathName() << "\n";
        return 1;
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "the plug-in gives no window\n";
        return 1;
    }

    auto closed = false;
    {
        HostWindow window (*editor);
        std::cout << "open " << window.getWidth() << "x" << window.getHeight() << std::endl;
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 120000;
        while (! window.closeRequested && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        closed = window.closeRequested;
    }
    editor.reset();
    plugin.reset();
    std::cout << (closed ? "closed" : "never asked to close") << std::endl;
    return closed ? 0 : 3;
}
