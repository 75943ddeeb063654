# Shared build settings: every target links yf_options; libraries and tests are made by the helpers below.
# A library's moc step needs no library it links to be built first (no target generates headers for another).
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)
add_library(yf_options INTERFACE)
target_compile_features(yf_options INTERFACE cxx_std_20)
target_compile_options(yf_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
target_compile_definitions(yf_options INTERFACE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

# lld links the module and the test programs, debug info and all, in a fraction of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld YF_HAVE_LLD)
if(YF_HAVE_LLD)
  target_link_options(yf_options INTERFACE -fuse-ld=lld)
endif()

set(YF_PCH_HEADERS <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
    <QtCore/QHash> <QtCore/QDateTime> <QtCore/QObject> <string> <vector> <memory> <functional>)
set(YF_PCH_WIDGET_HEADERS <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
    <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QLayout>)
# The window libraries' own header: the Qt widgets and the platform, frame and control headers nearly every window
# includes. A window's compile spent more on parsing these than on its own code.
set(YF_PCH_WINDOW_HEADERS <QtWidgets/QToolButton> <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout>
    <QtWidgets/QSplitter> <QtWidgets/QDateEdit> <QtWidgets/QMenu> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QApplication> <QtGui/QKeyEvent>
    [["Database.h"]] [["DataGrid.h"]] [["HandlerGuard.h"]] [["FormWidgets.h"]] [["FormQueries.h"]]
    [["ToolButtons.h"]] [["uModuleGlobals.h"]] [["ufrmMessage.h"]] [["uDLLDM.h"]] [["uHostParams.h"]]
    [["uFormHosting.h"]] [["uPubFunction.h"]] [["uGridHelpers.h"]] [["UnitYF_Pub_Components.h"]]
    [["uFormGridHelpers.h"]] [["InputEditBDE.h"]] [["UserMaskEdit.h"]] [["ExpandComboBox.h"]]
    [["uGridLookupHelpers.h"]] [["uReviewFormBase.h"]] [["uYFPubFunction.h"]])

# Precompiled headers are made once per kind of target and reused by every target of that kind: one takes about
# as long to make as ten compiles, and every compile pays again for loading its 150-200 MB. A reused header must
# be made with the same code-generation options as its users (-fPIC, visibility, -g level), so the targets that
# own them take the same settings as their users.
set(YF_PCH_STUB ${PROJECT_BINARY_DIR}/yf_pch_stub.cpp)
if(NOT EXISTS ${YF_PCH_STUB})
  file(WRITE ${YF_PCH_STUB} "// Compiles nothing: its target only makes a shared precompiled header.\n")
endif()

# Settings of the module's libraries (and the host's library, which shares their precompiled header).
function(yf_library_settings name)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

add_library(yf_pch_core OBJECT EXCLUDE_FROM_ALL ${YF_PCH_STUB})
yf_library_settings(yf_pch_core)
target_link_libraries(yf_pch_core PRIVATE yf_options Qt6::Core)
target_precompile_headers(yf_pch_core PRIVATE ${YF_PCH_HEADERS})

add_library(yf_pch_widgets OBJECT EXCLUDE_FROM_ALL ${YF_PCH_STUB})
yf_library_settings(yf_pch_widgets)
target_link_libraries(yf_pch_widgets PRIVATE yf_options Qt6::Widgets)
target_precompile_headers(yf_pch_widgets PRIVATE ${YF_PCH_HEADERS} ${YF_PCH_WIDGET_HEADERS})

# Unity builds compile a few units of a target as one; each compile here costs seconds before its first line
# (the Qt headers), so fewer, bigger compiles are much cheaper. Only for targets whose units have no file-local
# names in common (the UNITY flag of the helpers below); a unit marked SKIP_UNITY_BUILD_INCLUSION, or with
# definitions or options of its own, compiles alone. The batches are made here rather than by CMake's
# UNITY_BUILD, whose files include the units by absolute path: ours include them relative to the batch file,
# so a batch compiles alike in every checkout and the compile cache (base_dir) serves them all.
set(YF_UNITY_BATCH 8 CACHE STRING "Units per compile of the targets built as unity builds")
function(yf_unity_settings name)
  # At the end of the folder, once its CMakeLists has marked the units that compile alone.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL yf_make_unity_batches ${name})")
endfunction()

function(yf_make_unity_batches name)
  get_target_property(sources ${name} SOURCES)
  get_target_property(folder ${name} SOURCE_DIR)
  set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/Batches)
  set(index 0)
  set(group "")
  set(units "")
  set(files "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
    get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(definitions ${path} COMPILE_DEFINITIONS)
    get_source_file_property(options ${path} COMPILE_OPTIONS)
    if(skip OR definitions OR options)
      continue()
    endif()
    list(APPEND group ${path})
    list(APPEND units ${path})
    list(LENGTH group size)
    if(size EQUAL YF_UNITY_BATCH)
      yf_write_unity_batch(${unity_dir}/unity_${index}.cxx "${group}")
      list(APPEND files ${unity_dir}/unity_${index}.cxx)
      math(EXPR index "${index} + 1")
      set(group "")
    endif()
  endforeach()
  if(group)
    yf_write_unity_batch(${unity_dir}/unity_${index}.cxx "${group}")
    list(APPEND files ${unity_dir}/unity_${index}.cxx)
  endif()
  if(units)
    set_source_files_properties(${units} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${name} PRIVATE ${files})
  endif()
endfunction()

# Written only when its text changes, so that configuring again recompiles nothing.
function(yf_write_unity_batch file units)
  get_filename_component(dir ${file} DIRECTORY)
  set(text "/* generated: units compiled together */\n")
  foreach(unit IN LISTS units)
    file(RELATIVE_PATH relative ${dir} ${unit})
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

# yf_add_library(name [WIDGETS | WINDOWS] [UNITY] [SOURCES ...]): a static, position-independent library of one
# folder; WINDOWS is a library of windows over the frame and the controls. Without SOURCES it takes every .cpp/.h
# of the calling folder.
function(yf_add_library name)
  cmake_parse_arguments(A "WIDGETS;WINDOWS;UNITY" "" "SOURCES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  yf_library_settings(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PUBLIC yf_options Qt6::Core)
  if(A_WINDOWS)
    if(NOT TARGET yf_pch_windows)
      add_library(yf_pch_windows OBJECT EXCLUDE_FROM_ALL ${YF_PCH_STUB})
      yf_library_settings(yf_pch_windows)
      target_link_libraries(yf_pch_windows PRIVATE yf_options yf_controls yf_printing yf_frame yf_platform_db
        yf_platform_ui)
      target_precompile_headers(yf_pch_windows PRIVATE ${YF_PCH_HEADERS} ${YF_PCH_WIDGET_HEADERS}
        ${YF_PCH_WINDOW_HEADERS})
    endif()
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM yf_pch_windows)
  elseif(A_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM yf_pch_widgets)
  else()
    target_precompile_headers(${name} REUSE_FROM yf_pch_core)
  endif()
  if(A_UNITY)
    yf_unity_settings(${name})
  endif()
endfunction()

# Test programs carry line tables only: full debug info slows their compiles and nothing reads it; a debugger
# session on a test uses a Debug build.
function(yf_test_settings name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# yf_add_test(name [UNITY] [SHARDS n] [RUNNER script] LABELS l... LIBS lib... [SOURCES ...]): one GoogleTest
# executable of a test folder, run by the runner script when one is named (it gets the program and its arguments),
# registered with CTest as one test carrying the labels, or with SHARDS as n tests (name_1of4 ...)
# that each run every n-th case (GoogleTest's sharding), so that ctest runs a long program's cases in parallel.
# Each process makes its own database copies (tests/support names them by process id): shards share only the
# template. A shard runs only some of a suite's cases: a case that leans on what an earlier one left behind
# fails there.
option(YF_TEST_SHARDS "Register the long test programs as several shards each" ON)
function(yf_add_test name)
  cmake_parse_arguments(A "UNITY" "SHARDS;RUNNER" "SOURCES;LABELS;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  if(NOT TARGET yf_pch_test)
    add_library(yf_pch_test OBJECT EXCLUDE_FROM_ALL ${YF_PCH_STUB})
    target_link_libraries(yf_pch_test PRIVATE yf_options yf_testsupport GTest::gtest GTest::gmock)
    yf_test_settings(yf_pch_test)
    target_precompile_headers(yf_pch_test PRIVATE ${YF_PCH_HEADERS} ${YF_PCH_WIDGET_HEADERS} <gtest/gtest.h>
      [["QtPrinters.h"]])
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE yf_options yf_testsupport ${A_LIBS} GTest::gtest GTest::gmock)
  yf_test_settings(${name})
  target_precompile_headers(${name} REUSE_FROM yf_pch_test)
  if(A_UNITY)
    yf_unity_settings(${name})
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;YF_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(NOT YF_TEST_SHARDS OR NOT A_SHARDS OR A_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${A_RUNNER} $<TARGET_FILE:${name}> --gtest_color=no)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR shown "${index} + 1")
    set(shard ${name}_${shown}of${A_SHARDS})
    add_test(NAME ${shard} COMMAND ${A_RUNNER} $<TARGET_FILE:${name}> --gtest_color=no)
    set_tests_properties(${shard} PROPERTIES LABELS "${A_LABELS}"
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# Every library a target links, directly or through others (usage requirements included), in out.
function(yf_linked_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    get_target_property(type ${t} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(usage ${t} INTERFACE_LINK_LIBRARIES)
    if(usage)
      list(APPEND links ${usage})
    endif()
    foreach(l IN LISTS links)
      # $<LINK_ONLY:x> and the like: the target inside counts.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" l "${l}")
      list(APPEND queue ${l})
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configure when target links any of the forbidden libraries, however indirectly.
function(yf_forbid_links target why)
  yf_linked_closure(${target} linked)
  set(found)
  foreach(l IN LISTS ARGN)
    if(l IN_LIST linked)
      list(APPEND found ${l})
    endif()
  endforeach()
  if(found)
    list(JOIN found ", " names)
    message(FATAL_ERROR "${target} links ${names}: ${why}")
  endif()
endfunction()

# Stops the configure when a window's source opens a transaction or writes (cmake/window_writes.py); the test
# window_writes repeats it on every test run, so an edit made after the configure is caught too.
function(yf_check_window_writes)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/window_writes.py ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/cmake/window-writes-allowed.txt
    RESULT_VARIABLE failed OUTPUT_VARIABLE found)
  if(failed)
    message(FATAL_ERROR "Windows hold no transaction and no write:\n${found}")
  endif()
endfunction()
