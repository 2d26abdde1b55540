# The framework compiled once with VST3 and LV2 hosting (VST3 alone on Windows), for the programs
# that load the built plug-in the way a host does (the host-level tests and the command-line tools).
add_library(velmora_hosting STATIC)
target_link_libraries(velmora_hosting
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
    PUBLIC
        juce::juce_recommended_config_flags
        $<$<NOT:$<PLATFORM_ID:Windows>>:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>)
target_compile_definitions(velmora_hosting
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=$<NOT:$<PLATFORM_ID:Windows>>
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
    INTERFACE
        $<TARGET_PROPERTY:velmora_hosting,COMPILE_DEFINITIONS>)
target_include_directories(velmora_hosting
    INTERFACE
        $<TARGET_PROPERTY:velmora_hosting,INCLUDE_DIRECTORIES>)

# The plug-in's parameter, preset and state code built against that framework, for the programs
# that check and convert Velmora's settings beside a hosted plug-in.
add_library(velmora_settings STATIC
    ${CMAKE_SOURCE_DIR}/source/processor/ParameterLayout.cpp
    ${CMAKE_SOURCE_DIR}/source/processor/ParameterTexts.cpp
    ${CMAKE_SOURCE_DIR}/source/state/FactoryPresets.cpp
    ${CMAKE_SOURCE_DIR}/source/state/PresetFiles.cpp
    ${CMAKE_SOURCE_DIR}/source/state/PresetValues.cpp
    ${CMAKE_SOURCE_DIR}/source/state/SlotSettings.cpp
    ${CMAKE_SOURCE_DIR}/source/state/StateBlock.cpp
    ${CMAKE_SOURCE_DIR}/source/state/XmlInput.cpp)
target_include_directories(velmora_settings PUBLIC ${CMAKE_SOURCE_DIR}/source)
target_link_libraries(velmora_settings PUBLIC velmora_hosting halyard_machine)
