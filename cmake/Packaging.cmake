# What the release packages hold, and how CPack makes them (scripts/package.sh):
#   velmora_<version>_amd64.deb           for Debian and Ubuntu, installed under /usr
#   Velmora-<version>-linux-x86_64.tar.gz the same tree with install.sh and uninstall.sh
# Both hold the component "program"; the archive adds the component "archive".

include(GNUInstallDirs)

set(velmora_artefacts "${CMAKE_BINARY_DIR}/Velmora_artefacts/$<CONFIG>")
set(velmora_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/velmora")

install(DIRECTORY "${velmora_artefacts}/VST3/Velmora.vst3" DESTINATION lib/vst3 COMPONENT program USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${velmora_artefacts}/LV2/Velmora.lv2" DESTINATION lib/lv2 COMPONENT program USE_SOURCE_PERMISSIONS)
install(PROGRAMS "${velmora_artefacts}/Standalone/Velmora" DESTINATION bin RENAME velmora COMPONENT program)
install(TARGETS velmora-render RUNTIME DESTINATION bin COMPONENT program)

# Shipped binaries carry no symbols or build notes, as Debian's own packages.
set(velmora_shipped_binaries
    lib/vst3/Velmora.vst3/Contents/x86_64-linux/Velmora.so
    lib/lv2/Velmora.lv2/libVelmora.so
    bin/velmora
    bin/velmora-render)
foreach(binary ${velmora_shipped_binaries})
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\" COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT program)
endforeach()
install(DIRECTORY "${VELMORA_VST3_PRESETS}/" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/vst3/presets/TARNE AUDIO/Velmora"
        COMPONENT program FILES_MATCHING PATTERN "*.vstpreset")

# The desktop entry, the icon painted from the window's pictures, and the manual pages.
add_executable(make_icon "${CMAKE_SOURCE_DIR}/tools/make_icon.cpp")
velmora_link_plugin_code(make_icon)
set(velmora_icon "${CMAKE_BINARY_DIR}/packaging/velmora.png")
add_custom_command(OUTPUT "${velmora_icon}"
    COMMAND make_icon "${CMAKE_SOURCE_DIR}/resources" "${velmora_icon}" 256
    DEPENDS make_icon "${CMAKE_SOURCE_DIR}/resources/panel_bg.jpg" "${CMAKE_SOURCE_DIR}/resources/knob_big.png"
    VERBATIM)

set(velmora_man_pages)
foreach(page velmora.1 velmora-render.1)
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/${page}.gz"
        COMMAND gzip -9nc "${CMAKE_SOURCE_DIR}/packaging/${page}" > "${CMAKE_BINARY_DIR}/packaging/${page}.gz"
        DEPENDS "${CMAKE_SOURCE_DIR}/packaging/${page}"
        VERBATIM)
    list(APPEND velmora_man_pages "${CMAKE_BINARY_DIR}/packaging/${page}.gz")
endforeach()

add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
    COMMAND gzip -9nc "${CMAKE_SOURCE_DIR}/packaging/changelog" > "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog"
    VERBATIM)

add_custom_target(Velmora_Package_Files ALL
    DEPENDS "${velmora_icon}" ${velmora_man_pages} "${CMAKE_BINARY_DIR}/packaging/changelog.gz")

install(FILES "${CMAKE_SOURCE_DIR}/packaging/velmora.desktop" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications" COMPONENT program)
install(FILES "${velmora_icon}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/256x256/apps" COMPONENT program)
install(FILES ${velmora_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "${velmora_doc_dir}" COMPONENT program)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/docs/" DESTINATION "${velmora_doc_dir}" COMPONENT program OPTIONAL
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

install(PROGRAMS "${CMAKE_SOURCE_DIR}/packaging/archive/install.sh" "${CMAKE_SOURCE_DIR}/packaging/archive/uninstall.sh"
        DESTINATION . COMPONENT archive)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/archive/README" DESTINATION . COMPONENT archive)

set(CPACK_PACKAGE_NAME "velmora")
set(CPACK_PACKAGE_VENDOR "TARNE AUDIO")
set(CPACK_PACKAGE_CONTACT "TARNE AUDIO <support@tarne.audio>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELMORA_WEBSITE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reverb and delay plug-in modelling a vintage digital unit")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora is a stereo reverb and delay effect that models a vintage digital
reverberation unit: six programs (Reverb, Delay, Phase, Chorus, Echo, Space),
stepped levers, an input converter with emphasis, hiss and clip, and two output
pairs, with the controls of a modern effect around it. This package holds the
VST3 and LV2 plug-ins, the standalone application velmora, the command-line
renderer velmora-render, the factory presets for VST3 hosts and the manual.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_SOURCE_DIR}/cmake/PackagingPerGenerator.cmake")

set(CPACK_DEBIAN_FILE_NAME "velmora_${PROJECT_VERSION}_amd64.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Standalone plays through JACK when a JACK server runs; it loads JACK's library only then.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_ARCHIVE_FILE_NAME "Velmora-${PROJECT_VERSION}-linux-x86_64")

include(CPack)
