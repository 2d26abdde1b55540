# The sanitized test builds: the test command configures, builds and runs each with clang in a
# folder of its own (the sanitizers need the framework compiled with them). Left out without clang.
find_program(VELMORA_CLANG clang)
find_program(VELMORA_CLANGXX clang++)
if(NOT VELMORA_CLANG OR NOT VELMORA_CLANGXX)
    message(STATUS "clang not found: the sanitized test builds are left out")
    return()
endif()

foreach(sanitizer address thread)
    add_test(NAME sanitized_${sanitizer}
        COMMAND ${CMAKE_COMMAND}
            -DSANITIZER=${sanitizer}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DBUILD_DIR=${CMAKE_BINARY_DIR}/sanitized-${sanitizer}
            -DC_COMPILER=${VELMORA_CLANG}
            -DCXX_COMPILER=${VELMORA_CLANGXX}
            -DGENERATOR=${CMAKE_GENERATOR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/RunSanitized.cmake)
    set_tests_properties(sanitized_${sanitizer} PROPERTIES TIMEOUT 1800)
endforeach()
