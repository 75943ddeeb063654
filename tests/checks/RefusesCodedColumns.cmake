# The check fails on the pick lists that spell their codes into their texts, however filled (a brace list, a
# QStringList, <<, a named list, a function's list, a lambda run in place), and names nothing else: a list of words
# and one given its codes as a KeyList pass.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${TREE} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1:\n${out}")
endif()
set(expected
  "outpatient/uLists.cpp:5: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:6: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:23: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:24: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:25: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:26: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:27: a pick list of \"code word\" texts shows the bare code")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${line}\" in:\n${out}")
  endif()
endforeach()
string(REGEX MATCHALL "\n" lines "${out}")
list(LENGTH lines count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "${count} findings, expected ${wanted}:\n${out}")
endif()
