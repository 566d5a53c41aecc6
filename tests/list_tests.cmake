# Run after a test program is built: its tests, one CTest test each, written
# to a file that CTest includes (tests/CMakeLists.txt, add_gauge_test).
#   cmake -D PROGRAM=... -D OUT=... -D NAME=... -P list_tests.cmake
# Written here rather than by GoogleTest's discovery, which marks every test
# it finds as skipped when it prints "[  SKIPPED ]": a test of ours that
# skips has not shown what it holds, and fails (the properties in OUT's
# includer say so). A program that lists no test fails its build.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                TIMEOUT 60
                OUTPUT_VARIABLE listed
                ERROR_VARIABLE said
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests ended with ${status}: ${said}")
endif()
# A parameterised test's comment ("  # GetParam() = ...") is no part of its name.
string(REGEX REPLACE "  *#[^\n]*" "" listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(script "")
set(names "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
        set(test "${suite}.${CMAKE_MATCH_1}")
        string(APPEND script "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${test}]==]"
                             " --gtest_also_run_disabled_tests)\n")
        list(APPEND names "${test}")
    endif()
endforeach()
list(LENGTH names count)
if(count EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} lists no tests:\n${listed}")
endif()
string(APPEND script "set(${NAME}_TESTS [==[${names}]==])\n")
file(WRITE "${OUT}" "${script}")
