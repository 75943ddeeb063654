# The check fails on a write statement that stands in two files and names both places. Two statements are one
# when they differ only in spacing, letter case, the names of their parameters, the kind of string literal
# they are written in, or how their text is split into pieces joined with '+' (a piece that is no literal
# counts by its code). A statement twice in one file, a read and a statement with another value pass.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${TREE} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1:\n${out}")
endif()
foreach(expected
    "store/uOrders.cpp:4: \"delete from ORDERS where ID=:ID\" stands also in ward/uOrderUse.cpp:4:"
    "store/uOrders.cpp:11: \"delete from <Table()> where ID=:ID\" stands also in ward/uOrderUse.cpp:7:"
    "store/uOrders.cpp:16: \"update ORDERS set NAME=:NAME where ID=:ID\" stands also in ward/uOrderCopies.cpp:5:"
    "store/uOrders.cpp:17: \"insert into ORDER_LOG(ID, NOTE) values (:ID, 'renamed')\" stands also in ward/uOrderCopies.cpp:7:"
    "store/uOrders.cpp:18: \"delete from ORDER_LINES where ID=:ID and STATE='0'\" stands also in ward/uOrderCopies.cpp:8:"
    "store/uOrders.cpp:19: \"update ORDERS set STATE='2', CLOSED=sysdate where ID=:ID and STATE='1'\" stands also in ward/uOrderCopies.cpp:13:")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${expected}\" in:\n${out}")
  endif()
endforeach()
foreach(unexpected "N=N+1" "select" "uOrderList" "STATE='3'" "STATE='1' where" "delete from \"")
  string(FIND "${out}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "unexpected \"${unexpected}\" in:\n${out}")
  endif()
endforeach()
