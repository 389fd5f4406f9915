# Runs a test program as a user would by hand: HOME at an empty folder, no XDG variables, the
# temporary folder at another empty one. Fails when the program fails or leaves anything in
# either. Run as
#   cmake -DPROGRAM=<file> -DFILTER=<gtest filter> -DWORK=<folder> -P leaves_home_alone.cmake
cmake_minimum_required(VERSION 3.25)

string(RANDOM LENGTH 8 tag)
set(home ${WORK}/home-${tag})
set(temporary ${WORK}/tmp-${tag})
file(MAKE_DIRECTORY ${home} ${temporary})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
        --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME --unset=XDG_CACHE_HOME --unset=XDG_STATE_HOME
        --unset=XDG_RUNTIME_DIR --unset=TEST_TMPDIR --unset=NULVA_TEST_SCRATCH
        HOME=${home} TMPDIR=${temporary}
        ${PROGRAM} --gtest_filter=${FILTER}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${WORK} ${home}/* ${temporary}/*)
file(REMOVE_RECURSE ${home} ${temporary})

if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed (${status}):\n${output}")
endif()
if(left)
    list(JOIN left "\n  " text)
    message(FATAL_ERROR "${PROGRAM} left behind:\n  ${text}")
endif()
message(STATUS "${PROGRAM} --gtest_filter=${FILTER} left HOME and the temporary folder empty")
