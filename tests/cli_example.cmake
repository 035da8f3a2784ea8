# Runs the command-line tool on a shipped example and compares its output
# with the expected bytes.
#   CLI       the quorvane executable
#   ARGS      its arguments, a ;-list
#   EXPECTED  the file holding the exact expected output
#   OUTPUT    where this run writes its output
execute_process(
  COMMAND "${CLI}" ${ARGS} -o "${OUTPUT}"
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quorvane exited with ${status}: ${errors}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED}"
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  file(READ "${OUTPUT}" got)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${got}")
endif()
