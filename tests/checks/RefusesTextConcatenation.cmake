# The check fails on each text part of a || in the statements of the small tree (a sub-select of one and a function
# that hands one on included) and on a chain of a parameter and literals, names their lines, and lets the parts
# cast to varchar2, the columns and nvl of columns pass. The text functions come from the catalogue: split_part,
# format, concat_ws, string_agg, md5, repeat and regexp_substr are named by no list of the check.
include(${CMAKE_CURRENT_LIST_DIR}/FindingsExactly.cmake)
expect_exactly_these_findings(
  "ward/uLines.cpp:4: 'trim(YPMC00)' is trim(): cast it to varchar2"
  "ward/uLines.cpp:5: 'case when CSL000 < 1 then '0' end' is a case: cast it to varchar2"
  "ward/uLines.cpp:6: 'to_char(CSL000)' is to_char(): cast it to varchar2"
  "ward/uLines.cpp:7: 'SF_HOSPITAL(:DEPT)' is SF_HOSPITAL(): cast it to varchar2"
  "ward/uLines.cpp:8: 'X.SL0000::text' is a cast to text: cast it to varchar2"
  "ward/uLines.cpp:9: ':NAME||'%'' joins only literals and parameters: cast a parameter to varchar2"
  "ward/uLines.cpp:23: '(select trim(BMMC00) from BM_BMBM00 where BMBH00=:DEPT)' is a sub-select of trim(): cast it to varchar2"
  "ward/uLines.cpp:24: 'coalesce(trim(QZ0000),'')' is coalesce() of trim(): cast it to varchar2"
  "ward/uLines.cpp:25: 'nvl2(YPGG00,'/'||YPGG00,to_char(CSL000))' is nvl2() of to_char(): cast it to varchar2"
  "ward/uLines.cpp:34: 'split_part(BH0000,'-',1)' is split_part(): cast it to varchar2"
  "ward/uLines.cpp:34: 'format('%s',YPMC00)' is format(): cast it to varchar2"
  "ward/uLines.cpp:34: 'concat_ws(',',A,B)' is concat_ws(): cast it to varchar2"
  "ward/uLines.cpp:35: 'string_agg(YPMC00,',')' is string_agg(): cast it to varchar2"
  "ward/uLines.cpp:35: 'md5(YPMC00)' is md5(): cast it to varchar2"
  "ward/uLines.cpp:35: 'repeat('*',2)' is repeat(): cast it to varchar2"
  "ward/uLines.cpp:36: 'regexp_substr(YPMC00,'[0-9]+')' is regexp_substr(): cast it to varchar2")
