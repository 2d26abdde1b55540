# Debian's framework reads JPEG and PNG pictures and zlib streams with the system's libraries
# instead of its own copies. For Windows they are static libraries: zlib from Debian's MinGW
# package, libjpeg and libpng built by scripts/build-windows.sh into this prefix.
set(VELMORA_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH
    "Where scripts/build-windows.sh installed libjpeg and libpng built for Windows")

foreach(library libjpeg.a libpng16.a)
    if(NOT EXISTS "${VELMORA_WINDOWS_DEPS}/lib/${library}")
        message(FATAL_ERROR "${VELMORA_WINDOWS_DEPS}/lib/${library} is missing: build with scripts/build-windows.sh")
    endif()
endforeach()

add_library(velmora_picture_libraries INTERFACE)
target_include_directories(velmora_picture_libraries SYSTEM INTERFACE "${VELMORA_WINDOWS_DEPS}/include")
target_link_libraries(velmora_picture_libraries INTERFACE
    "${VELMORA_WINDOWS_DEPS}/lib/libpng16.a"
    "${VELMORA_WINDOWS_DEPS}/lib/libjpeg.a"
    z)

# Every target that compiles the framework's picture or zlib code gets them with it.
target_link_libraries(juce_graphics INTERFACE velmora_picture_libraries)
target_link_libraries(juce_core INTERFACE z)
