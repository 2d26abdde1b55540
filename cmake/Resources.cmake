# The window's pictures, painted by tools/pictures (make_pictures) and compiled into the plug-in.
set(velmora_pictures
    ${CMAKE_SOURCE_DIR}/resources/panel_bg.jpg
    ${CMAKE_SOURCE_DIR}/resources/knob_big.png
    ${CMAKE_SOURCE_DIR}/resources/knob_shadow.png
    ${CMAKE_SOURCE_DIR}/resources/name.png
    ${CMAKE_SOURCE_DIR}/resources/logo.png)

juce_add_binary_data(VelmoraPictures
    NAMESPACE VelmoraPictures
    HEADER_NAME VelmoraPictures.h
    SOURCES ${velmora_pictures})

# The framework regenerates binary data only when the list of files changes; repainted
# pictures must be picked up too.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_VelmoraPictures/JuceLibraryCode/BinaryData1.cpp
    APPEND
    DEPENDS ${velmora_pictures})

target_link_libraries(Velmora PRIVATE VelmoraPictures)
