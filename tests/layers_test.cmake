# Fails when a file of src/ includes a header of a layer its folder does not
# link, or a library header outside the layers that wrap that library.
#   cmake -DSOURCE_DIR=<src> -DTABLE=<build>/layers.txt -P layers_test.cmake
# The table has one line per folder: the folder, then the folders it may
# include from (written by CMakeLists.txt from its kage_layer() calls).

cmake_policy(SET CMP0007 NEW)

# Library headers, and the folders allowed to include them.
set(LIBRARY_RULES
  "SDL[_a-z]*\\.h|render audio app"
  "AL/|audio"
  "box2d/|physics"
  "curl/|services"
  "emscripten|core audio render services app")

# The whole JSON library in a header reaches every file that includes it:
# only the loaders' headers may carry it; the rest use <nlohmann/json_fwd.hpp>.
set(JSON_HEADERS core/SceneData.h audio/Synth.h app/Dump.h app/Headless.h app/Script.h)

file(STRINGS "${TABLE}" lines)
set(failures "")
foreach(line ${lines})
  string(STRIP "${line}" line)
  string(REPLACE " " ";" words "${line}")
  list(GET words 0 folder)
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(inc ${includes})
      if(inc MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        list(FIND words "${CMAKE_MATCH_1}" found)
        if(found EQUAL -1)
          string(APPEND failures "${file}: ${folder}/ may not include ${CMAKE_MATCH_1}/ (${inc})\n")
        endif()
      elseif(inc MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        if(header STREQUAL "nlohmann/json.hpp" AND file MATCHES "\\.h$")
          file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
          list(FIND JSON_HEADERS "${relative}" found)
          if(found EQUAL -1)
            string(APPEND failures "${file}: a header includes <nlohmann/json.hpp>; use <nlohmann/json_fwd.hpp>\n")
          endif()
        endif()
        foreach(rule ${LIBRARY_RULES})
          string(REPLACE "|" ";" parts "${rule}")
          list(GET parts 0 pattern)
          list(GET parts 1 allowed)
          string(REPLACE " " ";" allowed "${allowed}")
          if(header MATCHES "^${pattern}")
            list(FIND allowed "${folder}" found)
            if(found EQUAL -1)
              string(APPEND failures "${file}: <${header}> belongs to the layers ${allowed}\n")
            endif()
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that cross the layers:\n${failures}")
endif()
