# The check fails on the export button given its menu directly and on the print button that opens its menu on
# every click, both with a click handler in another file of the unit; on the buttons a factory, a lambda or a
# function handed the button gives a menu or a click that the other takes; and names nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/FindingsExactly.cmake)
expect_exactly_these_findings(
  "stockcontrol/UnitYF_Count.cpp:5: TBtnExp is given its menu by setMenu"
  "stockcontrol/UnitYF_Count.cpp:6: TBtnPrint opens its menu on every click"
  "stockcontrol/UnitYF_Stock.cpp:4: TBtnExport is given its menu by a factory"
  "stockcontrol/UnitYF_Stock.cpp:6: TBtnPrint is given its menu by a factory"
  "stockcontrol/UnitYF_Stock.cpp:9: TBtnQuery is given its menu by setMenu"
  "stockcontrol/UnitYF_Stock.cpp:15: TBtnSave is given its menu by a factory")
