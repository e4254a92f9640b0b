# Runs the generator into OUT_DIR and compares every file it writes, byte for
# byte, with the committed copy under REF_DIR.
# Usage: cmake -DRESGEN=<exe> -DOUT_DIR=<dir> -DREF_DIR=<dir> -P compare_resources.cmake

foreach(var RESGEN OUT_DIR REF_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(COMMAND "${RESGEN}" "${OUT_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "resgen failed (${rc})")
endif()

file(GLOB_RECURSE produced LIST_DIRECTORIES false RELATIVE "${OUT_DIR}" "${OUT_DIR}/*")
list(SORT produced)
list(LENGTH produced count)
if(count EQUAL 0)
  message(FATAL_ERROR "resgen wrote no files into ${OUT_DIR}")
endif()

set(stale "")
foreach(rel IN LISTS produced)
  if(NOT EXISTS "${REF_DIR}/${rel}")
    list(APPEND stale "${rel} (not committed)")
    continue()
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT_DIR}/${rel}" "${REF_DIR}/${rel}"
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale "${rel} (differs)")
  endif()
endforeach()

if(stale)
  list(JOIN stale "\n  " stale_text)
  message(FATAL_ERROR
    "Committed resources do not match the generator; build the "
    "regen-resources target and commit res/:\n  ${stale_text}")
endif()
message(STATUS "${count} generated files match the committed ones")
