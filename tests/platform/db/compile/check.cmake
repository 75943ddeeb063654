# Builds each case of SqlFromText.cpp: LITERAL must compile, every other case must not.
foreach(case LITERAL QUERY SETSQL ADDSQL EXECUTE ASSIGN CHARS LITERAL_BY_NAME LITERAL_PIECE
    CONFIGURATION IDENTIFIER_ITSELF)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target sql_text_case_${case}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(case STREQUAL "LITERAL")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "SQL from literals does not compile:\n${out}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "case ${case} compiled: text became SQL")
  elseif(NOT out MATCHES "error")
    message(FATAL_ERROR "case ${case} failed without a compiler error:\n${out}")
  endif()
  message(STATUS "${case}: as expected")
endforeach()
