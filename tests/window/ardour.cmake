# Velmora's window inside Ardour 7.3's GUI, VST3 and LV2 (ardour_window.py; included from this
# folder's CMakeLists.txt, after window_picture and Python3).
find_program(ARDOUR_LUA_FOR_WINDOW ardour7-lua REQUIRED)

# case name -> timeout in seconds. Each case is one launch of Ardour serving several checks
# (ardour_window.py's CASES): the window's checks, the 200 % scale, hiding and destroying cycles.
set(ardour_cases
    window 240
    scale_200 150
    hide_cycles 300
    destroy_cycles 480)
foreach(format VST3 LV2)
    set(cases ${ardour_cases})
    while(cases)
        list(POP_FRONT cases case timeout)
        string(TOLOWER "${format}" lower_format)
        string(REPLACE ":" "_" test_name "window_ardour_${lower_format}_${case}")
        add_test(NAME ${test_name}
                 COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/ardour_window.py
                         --vst3 ${VELMORA_VST3_BUNDLE} --lv2 ${VELMORA_LV2_BUNDLE}
                         --daw-scripts ${CMAKE_SOURCE_DIR}/tests/daw
                         --picture-tool $<TARGET_FILE:window_picture>
                         --work ${CMAKE_CURRENT_BINARY_DIR}/ardour/${test_name} ${format} ${case})
        # One Ardour at a time: two of them with their plug-ins' windows fill both cores of a
        # small machine, and Ardour then misses double-clicks.
        set_tests_properties(${test_name} PROPERTIES LABELS window TIMEOUT ${timeout} RESOURCE_LOCK ardour_gui)
    endwhile()
endforeach()
add_dependencies(window_picture Velmora_VST3)
