# Checks every #include of the game's sources against the layers' table. A layer is a folder
# under SOURCE_DIR with every sub-folder it holds, except a sub-folder that has a row of its
# own (render/logic is not part of render). A file may include its own layer and the layers
# its row lists.
#
# Each include, "quoted" or <angled>, is read as a path from the including file's folder and
# from SOURCE_DIR; every one of the two that names a file under SOURCE_DIR, once `..` is worked
# out, is checked, so `<core/X.h>`, `"../core/X.h"` and `"platform/../core/X.h"` count as
# core/X.h. An include that names no file under SOURCE_DIR is a system or library header.
#
# Fails, with one line each, on a wrong include (file, layer, the file it reaches, the line)
# and on a folder that holds sources but has no row.
#
# usage: cmake -DSOURCE_DIR=src "-DLAYERS=platform game render/logic ..."
#              -DLAYER_game=platform -DLAYER_render/logic=platform,game ... -P CheckLayers.cmake
cmake_path(ABSOLUTE_PATH SOURCE_DIR NORMALIZE OUTPUT_VARIABLE root)
string(REGEX REPLACE "/$" "" root "${root}")
separate_arguments(layers UNIX_COMMAND "${LAYERS}")

# The layer `rel` (a path under the root) lies in: the longest row that is a folder above it,
# or "" for none.
function(layer_of rel out)
  set(best "")
  string(LENGTH "${best}" bestLength)
  foreach(layer ${layers})
    string(LENGTH "${layer}/" n)
    string(SUBSTRING "${rel}" 0 ${n} head)
    if(head STREQUAL "${layer}/" AND n GREATER bestLength)
      set(best "${layer}")
      set(bestLength ${n})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(wrong 0)
set(checked 0)
set(unknown "")
file(GLOB_RECURSE files "${root}/*.h" "${root}/*.cpp")
list(SORT files)
foreach(file ${files})
  file(RELATIVE_PATH rel "${root}" "${file}")
  layer_of("${rel}" layer)
  if(layer STREQUAL "")
    string(REGEX MATCH "^[^/]*/" folder "${rel}")
    if(folder STREQUAL "")
      set(folder "${rel}")  # a file directly in the root
    endif()
    list(FIND unknown "${folder}" seen)
    if(seen EQUAL -1)
      list(APPEND unknown "${folder}")
      message("layers: ${folder} holds sources (${rel}) but has no row in the layers' table")
    endif()
    continue()
  endif()
  string(REPLACE "," ";" allowed "${LAYER_${layer}}")
  list(APPEND allowed "${layer}")
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  math(EXPR checked "${checked} + 1")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" path "${line}")
    set(reached "")
    foreach(base "${dir}" "${root}")
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE target)
      if(NOT EXISTS "${target}" OR IS_DIRECTORY "${target}")
        continue()
      endif()
      cmake_path(IS_PREFIX root "${target}" NORMALIZE inside)
      if(NOT inside)
        continue()
      endif()
      file(RELATIVE_PATH targetRel "${root}" "${target}")
      list(FIND reached "${targetRel}" again)
      if(NOT again EQUAL -1)
        continue()
      endif()
      list(APPEND reached "${targetRel}")
      layer_of("${targetRel}" targetLayer)
      if(targetLayer STREQUAL "")
        continue()  # its folder is reported above
      endif()
      list(FIND allowed "${targetLayer}" ok)
      if(ok EQUAL -1)
        string(STRIP "${line}" shownLine)
        message("layers: ${rel} (${layer}) may not include ${targetRel} (${targetLayer}): ${shownLine}")
        math(EXPR wrong "${wrong} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
list(LENGTH unknown unknownCount)
if(checked EQUAL 0 AND unknownCount EQUAL 0)
  message(FATAL_ERROR "layers: no sources found under '${SOURCE_DIR}'")
endif()
if(wrong GREATER 0 OR unknownCount GREATER 0)
  message(FATAL_ERROR "layers: ${wrong} include(s) go against the layers, ${unknownCount} folder(s) have no row")
endif()
message("layers: ${checked} files follow the layers")
