# Fails on a colour spelt out in code outside the places that own colours: the theme
# (ui/theme/ and its Qt-free table ui/style/FixedColors.h), the widget's own palette and the
# head model's colour tables. Everything else takes its colours from the theme. Run as
#   cmake -DSOURCE_DIR=<checkout> -P no_colour_literals.cmake
cmake_minimum_required(VERSION 3.25)

set(folders app nudges exercises pages platform posture services ui widget windows)
set(allowed
    "^ui/theme/"
    "^ui/style/FixedColors\\.h$"
    "^widget/.*Palette\\.(h|cpp)$"
    "^exercises/HeadRig\\.cpp$"
    "^exercises/HeadAssembly\\.cpp$"
    "^tools/headgen/")
# A colour given by numbers or by name: QColor(12, …), QColor("#…"), QColor::fromRgb(…),
# fromSrgb8(…), qRgb(…), "#1BB27A", Qt::white and the other named colours (clear, Qt::transparent,
# is no colour).
set(pattern "(QColor[ \t]*[({][ \t]*[0-9\"]|fromRgbF?[ \t]*\\([ \t]*[0-9.]|fromHsvF?[ \t]*\\([ \t]*[0-9.]|fromSrgb8[ \t]*\\([ \t]*[0-9]|qRgba?[ \t]*\\([ \t]*[0-9]|\"#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]|Qt::(white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)[^A-Za-z])")

set(failures "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        set(skip FALSE)
        foreach(rule IN LISTS allowed)
            if(source MATCHES "${rule}")
                set(skip TRUE)
            endif()
        endforeach()
        if(skip)
            continue()
        endif()
        file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${pattern}")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            list(APPEND failures "${source}: ${line}")
        endforeach()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Colours spelt out outside the theme:\n  ${text}")
endif()
message(STATUS "No colour literals outside the theme")
