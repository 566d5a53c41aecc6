# The sanitized build: the bench and the native tests built again under
# AddressSanitizer and UndefinedBehaviorSanitizer, so that a read or write
# outside a buffer, or an undefined shift, in panel/ or the bench fails the test
# that caused it instead of passing by luck. UB is made fatal: a report that
# only printed would leave the test green.
#
# It tests the cross-built libraries, fixtures and pictures of the normal build
# named by SANITIZE_AGAINST instead of cross-building them again: the
# sanitizers watch native code only, cross-building again would cost minutes
# for nothing, and the tests must run the very .gau bytes the normal build's
# tests ran. The Windows test and the speed figures are the normal build's
# alone (tests/CMakeLists.txt leaves them out here).
get_filename_component(SANITIZE_AGAINST "${SANITIZE_AGAINST}" ABSOLUTE)
foreach(made win32/out win32/fixtures artwork)
    if(NOT IS_DIRECTORY ${SANITIZE_AGAINST}/${made})
        message(FATAL_ERROR "${SANITIZE_AGAINST}/${made} is missing: the sanitized build tests the normal "
                            "build's outputs, so build that first (cmake --build ${SANITIZE_AGAINST}).")
    endif()
endforeach()
set(GAUGE_ART_DIR ${SANITIZE_AGAINST}/artwork)
set(WIN32_BUILD_DIR ${SANITIZE_AGAINST}/win32)
set(GAUGE_OUTPUT_DIR ${WIN32_BUILD_DIR}/out)
# The tests depend on the libraries by this name; here they are already made.
add_custom_target(win32_gauges)

add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined,float-cast-overflow)
# Every program built here carries the sanitizers' settings (tests/sanitized/
# defaults.cpp), so one run by hand behaves as under CTest.
add_library(sanitizer_defaults INTERFACE)
target_sources(sanitizer_defaults INTERFACE ${CMAKE_SOURCE_DIR}/tests/sanitized/defaults.cpp)
link_libraries(sanitizer_defaults)
