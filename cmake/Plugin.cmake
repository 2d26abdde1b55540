# The plug-in: one shared-code library that the VST3, LV2 and Standalone wrappers,
# the tests and the benchmarks all link.

set(VELMORA_COMPANY "TARNE AUDIO")
set(VELMORA_WEBSITE "https://tarne.audio")
set(VELMORA_LV2_URI "${VELMORA_WEBSITE}/plugins/velmora")

# Windows gets the VST3 alone.
if(WIN32)
    set(velmora_formats VST3)
else()
    set(velmora_formats VST3 LV2 Standalone)
endif()

juce_add_plugin(Velmora
    PRODUCT_NAME "Velmora"
    COMPANY_NAME "${VELMORA_COMPANY}"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Trne
    PLUGIN_CODE Hlyd
    FORMATS ${velmora_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Reverb Delay
    LV2URI "${VELMORA_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE plugin_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/source/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/source/state/*.cpp
    ${CMAKE_SOURCE_DIR}/source/editor/*.cpp)
get_target_property(effect_sources halyard_effect SOURCES)
list(TRANSFORM effect_sources PREPEND ${CMAKE_SOURCE_DIR}/source/processor/)
list(REMOVE_ITEM plugin_sources ${effect_sources})
target_sources(Velmora PRIVATE ${plugin_sources})
target_include_directories(Velmora PUBLIC ${CMAKE_SOURCE_DIR}/source)

target_compile_definitions(Velmora
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        # The framework's LV2 build ignores the LV2URI setting; name the plug-in ourselves.
        JucePlugin_LV2URI="${VELMORA_LV2_URI}"
        kVstVersionString="VST 3.7.12"
        VELMORA_WEBSITE="${VELMORA_WEBSITE}")

target_link_libraries(Velmora
    PRIVATE
        halyard_effect
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)

# Tests and benchmarks link the shared code exactly as the format wrappers do.
function(velmora_link_plugin_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Velmora,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE Velmora halyard_effect)
endfunction()

set(VELMORA_VST3_BUNDLE "$<TARGET_FILE_DIR:Velmora_VST3>/../..")

# The Windows VST3 shows a host only what the framework marks for export (GetPluginFactory,
# InitDll, ExitDll), and a DLL's symbols never bind to another module's, so it needs no export
# list. Its memory functions are those of the other binaries (below). Its factory presets are the
# Linux build's files. The framework writes a version resource for applications alone; the VST3's
# is ours.
if(WIN32)
    target_sources(Velmora_VST3 PRIVATE ${CMAKE_SOURCE_DIR}/source/module/ModuleHeap.cpp)
    configure_file(${CMAKE_SOURCE_DIR}/source/module/VersionInfo.rc.in ${CMAKE_BINARY_DIR}/VersionInfo.rc @ONLY)
    target_sources(Velmora_VST3 PRIVATE ${CMAKE_BINARY_DIR}/VersionInfo.rc)
    return()
endif()

set(VELMORA_LV2_BUNDLE "$<TARGET_FILE_DIR:Velmora_LV2>")

# The VST3 and LV2 binaries carry memory functions of their own that serve the audio thread from a
# pool (source/module/ModuleHeap.cpp). As guests in a host's process they show nothing but their
# entry points: no class, picture or runtime type of theirs can meet another library's of the same
# name, and no symbol is bound as unique, which would keep the library loaded for good.
set_target_properties(halyard_machine halyard_effect VelmoraPictures PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
foreach(format VST3 LV2)
    target_sources(Velmora_${format} PRIVATE ${CMAKE_SOURCE_DIR}/source/module/ModuleHeap.cpp)
    set(exports ${CMAKE_SOURCE_DIR}/source/module/${format}Exports.map)
    target_link_options(Velmora_${format} PRIVATE "LINKER:--version-script=${exports}")
    set_property(TARGET Velmora_${format} APPEND PROPERTY LINK_DEPENDS ${exports})
endforeach()

# Velmora.lv2's entry point is ours (source/module/Lv2StateGuard.cpp): it checks a state string
# before the framework's reader sees it. The framework's entry point is renamed where it compiles.
target_sources(Velmora_LV2 PRIVATE ${CMAKE_SOURCE_DIR}/source/module/Lv2StateGuard.cpp)
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp
    TARGET_DIRECTORY Velmora_LV2
    PROPERTIES COMPILE_DEFINITIONS lv2_descriptor=velmora_framework_lv2_descriptor)

# The Standalone plays through a running JACK server as well as through ALSA. The framework's
# audio device code, compiled once in the shared code, builds its JACK device type only with
# JUCE_JACK (against JACK's headers; libjack itself is loaded when the program looks for a
# server). The plug-in formats never open an audio device and do not link that code.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp
    TARGET_DIRECTORY Velmora
    PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)

# The Standalone's application is ours (source/standalone/StandaloneApp.cpp): it keeps the
# settings when a signal ends the program, which the framework's own does not.
target_sources(Velmora_Standalone PRIVATE ${CMAKE_SOURCE_DIR}/source/standalone/StandaloneApp.cpp)
target_compile_definitions(Velmora_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

# The framework's LV2 description needs mending (tools/lv2_description.cpp).
add_dependencies(Velmora_LV2 lv2_description)
add_custom_command(TARGET Velmora_LV2 POST_BUILD
    COMMAND lv2_description "$<TARGET_FILE_DIR:Velmora_LV2>" "${VELMORA_WEBSITE}" "${PROJECT_VERSION}"
    VERBATIM)

# The factory presets for the hosts' own preset lists: in the LV2 bundle, and as VST3 preset files
# for ~/.vst3/presets/TARNE AUDIO/Velmora. The sanitized test builds make no bundles to ship.
if(NOT VELMORA_SANITIZER)
    add_dependencies(Velmora_LV2 make_host_presets)
    add_custom_command(TARGET Velmora_LV2 POST_BUILD
        COMMAND make_host_presets lv2 "$<TARGET_FILE_DIR:Velmora_LV2>"
        VERBATIM)

    set(VELMORA_VST3_PRESETS "${CMAKE_BINARY_DIR}/presets/vst3")
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/presets/vst3.stamp"
        COMMAND make_host_presets vst3 "${VELMORA_VST3_PRESETS}"
        COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/presets/vst3.stamp"
        DEPENDS make_host_presets
        VERBATIM)
    add_custom_target(Velmora_VST3_Presets ALL DEPENDS "${CMAKE_BINARY_DIR}/presets/vst3.stamp")
endif()
