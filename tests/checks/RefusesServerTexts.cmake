# The check fails on the label, the status bar and the memo that show an error's own text, and names nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/FindingsExactly.cmake)
expect_exactly_these_findings(
  "ward/UnitYF_Slip.cpp:4: setText shows an error's own text"
  "ward/UnitYF_Slip.cpp:5: showMessage shows an error's own text"
  "ward/UnitYF_Slip.cpp:6: appendPlainText shows an error's own text")
