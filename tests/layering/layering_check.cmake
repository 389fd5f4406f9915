# Fails when a source file includes a header from a layer above its own. Run as
#   cmake -DSOURCE_DIR=<checkout> -P layering_check.cmake
# The layers bottom-up: code may include from its own layer and the ones below it. A new
# layer gets its place in this list.
cmake_minimum_required(VERSION 3.25)

set(layers platform widget posture services ui/style ui/theme nudges exercises pages windows app)
# Folders that are no layer: nothing in a layer includes from them.
set(outside tests bench fuzz tools resources docs)

# The layer a path inside the checkout belongs to, or "" when none.
function(layer_of path out)
    set(found "")
    foreach(layer IN LISTS layers)
        string(LENGTH "${layer}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${layer}/")
            set(found ${layer})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
set(files 0)
foreach(layer IN LISTS layers)
    list(FIND layers ${layer} rank)
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
        # ui/ holds two layers: each file counts once, in the deepest that matches.
        layer_of(${source} own)
        if(NOT own STREQUAL layer)
            continue()
        endif()
        math(EXPR files "${files} + 1")
        file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
            string(REGEX REPLACE "/.*$" "" top "${included}")
            layer_of(${included} target)
            if(target STREQUAL "")
                if(top IN_LIST outside OR top IN_LIST layers OR top STREQUAL "ui")
                    list(APPEND failures "${source} includes ${included}, which is in no layer")
                endif()
                continue()
            endif()
            list(FIND layers ${target} targetRank)
            if(targetRank GREATER rank)
                list(APPEND failures "${source} includes ${included}: ${target}/ is above ${layer}/")
            endif()
        endforeach()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Upward includes:\n  ${text}")
endif()
message(STATUS "${files} files include only from their own layer or below")
