# The layer check on two small trees under fixture/, each laid out as src/ is, with a table of
# its own: in good/ every include is allowed, and the check passes over every file; bad/ holds
# one wrong include a file, one for each way of writing it, and a folder with no row, and the
# check fails, reporting exactly those.
#
# usage: cmake -DCHECKER=cmake/CheckLayers.cmake -DFIXTURE=tests/layers/fixture -P CheckLayersTest.cmake
set(table
  "-DLAYERS=platform game core render render/logic app"
  -DLAYER_platform=
  -DLAYER_game=platform
  -DLAYER_core=platform,game
  -DLAYER_render=platform,game,render/logic
  -DLAYER_render/logic=platform,game
  -DLAYER_app=platform,game,core,render,render/logic)

# Runs the check on fixture/`tree`: its exit code and its report lines, sorted.
function(check tree codeOut linesOut)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE}/${tree} ${table} -P ${CHECKER}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REPLACE ";" "\\;" out "${out}")
  string(REPLACE "\n" ";" out "${out}")
  set(lines "")
  foreach(line IN LISTS out)
    if(line MATCHES "^layers: ")
      list(APPEND lines "${line}")
    endif()
  endforeach()
  list(SORT lines)
  set(${codeOut} "${code}" PARENT_SCOPE)
  set(${linesOut} "${lines}" PARENT_SCOPE)
endfunction()

set(failures "")

file(GLOB_RECURSE goodFiles "${FIXTURE}/good/*.h")
list(LENGTH goodFiles goodCount)
check(good code lines)
if(NOT code EQUAL 0 OR NOT lines STREQUAL "layers: ${goodCount} files follow the layers")
  string(REPLACE ";" "\n  " shown "${lines}")
  list(APPEND failures "good/: expected a pass over all ${goodCount} files, got exit ${code}:\n  ${shown}")
endif()

# One line for each wrong include (the file, its layer, the file it reaches, the line as
# written) and one for the folder with no row.
set(expected
  [=[layers: game/Angled.h (game) may not include core/Run.h (core): #include <core/Run.h>]=]
  [=[layers: game/Plain.h (game) may not include core/Run.h (core): #include "core/Run.h"]=]
  [=[layers: game/Spaced.h (game) may not include core/Run.h (core): #  include<core/Run.h>  // no space before the path]=]
  [=[layers: game/Through.h (game) may not include core/Run.h (core): #include "platform/../core/Run.h"]=]
  [=[layers: game/Up.h (game) may not include core/Run.h (core): #include "../core/Run.h"]=]
  [=[layers: game/deep/Nested.h (game) may not include core/Run.h (core): #include "../../core/Run.h"]=]
  [=[layers: platform/Engine.h (platform) may not include game/Rules.h (game): #include "game/Rules.h"]=]
  [=[layers: render/logic/GlSide.h (render/logic) may not include render/Gl.h (render): #include "render/Gl.h"]=]
  [=[layers: render/logic/GlSideUp.h (render/logic) may not include render/Gl.h (render): #include "../Gl.h"]=]
  [=[layers: tools/ holds sources (tools/Tool.h) but has no row in the layers' table]=])
list(SORT expected)
check(bad code lines)
if(code EQUAL 0)
  list(APPEND failures "bad/: the check passed")
endif()
foreach(line IN LISTS expected)
  list(FIND lines "${line}" found)
  if(found EQUAL -1)
    list(APPEND failures "bad/: not reported: ${line}")
  endif()
endforeach()
foreach(line IN LISTS lines)
  list(FIND expected "${line}" found)
  if(found EQUAL -1)
    list(APPEND failures "bad/: reported, but not wrong: ${line}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n" shown "${failures}")
  message(FATAL_ERROR "${shown}")
endif()
list(LENGTH expected reported)
message("the layer check passes good/ and reports all ${reported} lines of bad/")
