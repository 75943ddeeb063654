# Builds the cases of SqlFromText.cpp: LITERAL must compile, every other case must fail with a compiler error.
# The refused cases build together in one build that keeps going past failures, without the compile cache: a
# failed compile is never cached, and the cache would run the preprocessor over each before compiling it.
set(cases LITERAL QUERY SETSQL ADDSQL EXECUTE ASSIGN CHARS LITERAL_BY_NAME LITERAL_PIECE CONFIGURATION
    IDENTIFIER_ITSELF)
set(targets "")
foreach(case ${cases})
  if(NOT case STREQUAL "LITERAL")
    list(APPEND targets sql_text_case_${case})
  endif()
endforeach()
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
else()
  set(jobs 4)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target sql_text_case_LITERAL
                RESULT_VARIABLE literal_result OUTPUT_VARIABLE literal_out ERROR_VARIABLE literal_out)
if(NOT literal_result EQUAL 0)
  set(failed_LITERAL TRUE)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env CCACHE_DISABLE=1
                ${CMAKE_COMMAND} --build ${BUILD_DIR} --parallel ${jobs} --target ${targets} -- -k 0
                OUTPUT_VARIABLE out ERROR_VARIABLE out)

# Ninja prints each failed command as "FAILED: <outputs>" followed by the command and what it wrote, up to the
# next progress or FAILED line.
string(REPLACE ";" "\\;" escaped "${out}")
string(REPLACE "\n" ";" lines "${escaped}")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^FAILED: .*sql_text_case_([A-Z_]+)\\.dir")
    set(current ${CMAKE_MATCH_1})
    set(failed_${current} TRUE)
  elseif(line MATCHES "^\\[[0-9]+/[0-9]+\\]" OR line MATCHES "^FAILED: " OR line MATCHES "^ninja: ")
    set(current "")
  elseif(NOT current STREQUAL "" AND line MATCHES "error")
    set(error_${current} TRUE)
  endif()
endforeach()

foreach(case ${cases})
  if(case STREQUAL "LITERAL")
    if(failed_${case})
      message(FATAL_ERROR "SQL from literals does not compile:\n${literal_out}")
    endif()
  elseif(NOT failed_${case})
    # Not among the failures: built, or never tried because something else failed first. Its own build says.
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target sql_text_case_${case}
                    RESULT_VARIABLE result OUTPUT_VARIABLE alone ERROR_VARIABLE alone)
    if(result EQUAL 0)
      message(FATAL_ERROR "case ${case} compiled: text became SQL")
    elseif(NOT alone MATCHES "error")
      message(FATAL_ERROR "case ${case} failed without a compiler error:\n${alone}")
    endif()
  elseif(NOT error_${case})
    message(FATAL_ERROR "case ${case} failed without a compiler error:\n${out}")
  endif()
  message(STATUS "${case}: as expected")
endforeach()
