# Configures, builds and runs one sanitized test build (see Sanitized.cmake).
# RelWithDebInfo, not Release: the framework's recommended flags add -O3 to Release builds, which
# costs the sanitized builds minutes of compile time and finds nothing that -O1 does not.
set(flags "-O1 -g1 -DNDEBUG")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DCMAKE_C_FLAGS_RELWITHDEBINFO=${flags} -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=${flags}
        -DVELMORA_SANITIZER=${SANITIZER}
    RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the ${SANITIZER} sanitizer build failed")
endif()

# The framework's LV2 manifest helper runs the sanitized plug-in binary during the build; what
# the framework leaves allocated at its exit is not this build's concern.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target sanitized_tests RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "building the ${SANITIZER} sanitizer build failed")
endif()

set(ENV{ASAN_OPTIONS} "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1")
set(ENV{TSAN_OPTIONS} "second_deadlock_stack=1")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} --output-on-failure --timeout 900 RESULT_VARIABLE passed)
if(NOT passed EQUAL 0)
    message(FATAL_ERROR "the ${SANITIZER} sanitizer build found faults")
endif()
