# Shared build settings: every target links yf_options; libraries and tests are made by the helpers below.
add_library(yf_options INTERFACE)
target_compile_features(yf_options INTERFACE cxx_std_20)
target_compile_options(yf_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
target_compile_definitions(yf_options INTERFACE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

set(YF_PCH_HEADERS <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
    <QtCore/QHash> <QtCore/QDateTime> <QtCore/QObject> <string> <vector> <memory> <functional>)
set(YF_PCH_WIDGET_HEADERS <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
    <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QLayout>)

# yf_add_library(name [WIDGETS] [SOURCES ...]): a static, position-independent library of one folder.
# Without SOURCES it takes every .cpp/.h of the calling folder.
function(yf_add_library name)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC yf_options Qt6::Core)
  if(A_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} PRIVATE ${YF_PCH_HEADERS} ${YF_PCH_WIDGET_HEADERS})
  else()
    target_precompile_headers(${name} PRIVATE ${YF_PCH_HEADERS})
  endif()
endfunction()

# yf_add_test(name LABELS l... LIBS lib... [SOURCES ...]): one GoogleTest executable of a test folder,
# registered with CTest as one test carrying the labels.
function(yf_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LABELS;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE yf_options yf_testsupport ${A_LIBS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} PRIVATE ${YF_PCH_HEADERS} ${YF_PCH_WIDGET_HEADERS} <gtest/gtest.h>
    ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;YF_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
