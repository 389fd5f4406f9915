# Fails when the services library reaches Qt: through a linked target, a shared library
# of the program that links it, or an include in its sources.
set(failures "")

string(REPLACE "|" ";" links "${LINKS}")
foreach(link IN LISTS links)
    if(link MATCHES "Qt")
        list(APPEND failures "links ${link}")
    endif()
endforeach()

execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    list(APPEND failures "cannot read ${PROGRAM}")
elseif(dynamic MATCHES "libQt")
    list(APPEND failures "${PROGRAM} needs a Qt library")
endif()

file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
    if(includes)
        list(APPEND failures "${source}: ${includes}")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "ravozozerir reaches Qt:\n  ${text}")
endif()
message(STATUS "ravozozerir is free of Qt (${LINKS})")
