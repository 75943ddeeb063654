# The check fails on the window with a write block, names each of its lines and the stale entry of the
# allowed list, and lets the service beside it write.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${TREE} ${TREE}/allowed.txt RESULT_VARIABLE rc OUTPUT_VARIABLE out)
set(expected
  "ward/uPanel.cpp:4: a transaction object"
  "ward/uPanel.cpp:5: a write statement"
  "ward/uPanel.cpp:6: ends a transaction"
  "ward/uGone.cpp no longer opens a transaction or writes")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1:\n${out}")
endif()
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${line}\" in:\n${out}")
  endif()
endforeach()
foreach(unexpected "uPanelService" "uPanel.cpp:1:" "as text")
  string(FIND "${out}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "unexpected \"${unexpected}\" in:\n${out}")
  endif()
endforeach()
