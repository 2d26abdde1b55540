// The Standalone program: the framework's standalone window around the plug-in, in an application
// that keeps the plug-in's settings however it is asked to quit. Besides the window's close button,
// a session manager or the desktop ends a program with SIGTERM, and a terminal with SIGINT; the
// framework's own application saves the settings on neither.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A signal handler may only write to a pipe; the message thread reads it and quits.
int quitPipe[2] { -1, -1 };

extern "C" void requestQuit (int)
{
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write (quitPipe[1], &byte, 1);
}

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);
        window->setVisible (true);
        quitOnSignals();
    }

    void shutdown() override
    {
        if (quitPipe[0] >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (quitPipe[0]);
        saveSettings();
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        saveSettings();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] { juce::JUCEApplicationBase::getInstance()->systemRequestedQuit(); });
        else
            quit();
    }

private:
    void saveSettings()
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
    }

    void quitOnSignals()
    {
        if (::pipe2 (quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        juce::LinuxEventLoop::registerFdCallback (quitPipe[0], [this] (int fd)
        {
            char byte;
            while (::read (fd, &byte, 1) > 0)
                ;
            systemRequestedQuit();
        });
        std::signal (SIGTERM, requestQuit);
        std::signal (SIGINT, requestQuit);
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
