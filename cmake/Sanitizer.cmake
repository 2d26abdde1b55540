# A test build under clang's sanitizers, made by the test command in a folder of its own:
# "address" checks memory and undefined behaviour and also builds the fuzz targets; "thread"
# builds the tests that run threads against each other and checks them for data races.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORA_SANITIZER needs clang")
endif()

if(VELMORA_SANITIZER STREQUAL "address")
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    add_compile_options(-fsanitize=fuzzer-no-link)
elseif(VELMORA_SANITIZER STREQUAL "thread")
    set(sanitizer_flags -fsanitize=thread)
else()
    message(FATAL_ERROR "VELMORA_SANITIZER is \"address\" or \"thread\", not \"${VELMORA_SANITIZER}\"")
endif()

add_compile_options(${sanitizer_flags} -fno-omit-frame-pointer)
add_link_options(${sanitizer_flags})
set(VELMORA_BENCHMARKS OFF CACHE BOOL "" FORCE)
