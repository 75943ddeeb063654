# The check fails on the label, the status bar and the memo that show an error's own text, and names nothing else.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${TREE} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1:\n${out}")
endif()
set(expected
  "ward/UnitYF_Slip.cpp:4: setText shows an error's own text"
  "ward/UnitYF_Slip.cpp:5: showMessage shows an error's own text"
  "ward/UnitYF_Slip.cpp:6: appendPlainText shows an error's own text")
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
