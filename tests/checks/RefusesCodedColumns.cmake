# The check fails on the pick lists that spell their codes into their texts, however filled (a brace list, a
# QStringList, <<, a named list, a function's list, a lambda run in place), and names nothing else: a list of words
# and one given its codes as a KeyList pass.
include(${CMAKE_CURRENT_LIST_DIR}/FindingsExactly.cmake)
expect_exactly_these_findings(
  "outpatient/uLists.cpp:5: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:6: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:23: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:24: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:25: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:26: a pick list of \"code word\" texts shows the bare code"
  "outpatient/uLists.cpp:27: a pick list of \"code word\" texts shows the bare code")
