# The check fails on the export button given its menu directly and on the print button that opens its menu on
# every click, both with a click handler in another file of the unit; on the buttons a factory, a lambda or a
# function handed the button gives a menu or a click that the other takes; and names nothing else.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${TREE} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1:\n${out}")
endif()
set(expected
  "stockcontrol/UnitYF_Count.cpp:5: TBtnExp is given its menu by setMenu"
  "stockcontrol/UnitYF_Count.cpp:6: TBtnPrint opens its menu on every click"
  "stockcontrol/UnitYF_Stock.cpp:4: TBtnExport is given its menu by a factory"
  "stockcontrol/UnitYF_Stock.cpp:6: TBtnPrint is given its menu by a factory"
  "stockcontrol/UnitYF_Stock.cpp:9: TBtnQuery is given its menu by setMenu"
  "stockcontrol/UnitYF_Stock.cpp:15: TBtnSave is given its menu by a factory")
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
