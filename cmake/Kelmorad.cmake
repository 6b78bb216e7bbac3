# Shared build helpers.

# kelmorad_library(<name> <folder> [RECURSE] [EXCLUDE <subfolders...>]): a
# static library of the .cpp files in <folder> (with RECURSE: below it, leaving
# out tests/, tools/, testing/ and the EXCLUDE subfolders, which are libraries
# of their own), with the source root as include path, so headers are included
# as "foundation/XmlDoc.h".
function(kelmorad_library name folder)
  cmake_parse_arguments(ARG "RECURSE" "" "EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(FILTER _sources EXCLUDE REGEX "/tests/|/tools/|/testing/")
    foreach(_sub ${ARG_EXCLUDE})
      list(FILTER _sources EXCLUDE REGEX "^${folder}/${_sub}/")
    endforeach()
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  endif()
  if(NOT _sources)  # a subsystem that is still empty
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Headers almost every test file parses, precompiled once for each kind of
# test program (KELMORAD_PCH, default on) and shared by every program of that
# kind: parsing them is a good part of a test file's build time. A
# precompiled header serves only compiles with the options and the
# definitions it was made with (those its headers look at: the Qt modules'),
# which the programs of a kind share. <QTest> stays out: Qt's test module gives
# each program a folder of its own in a definition it looks at.
option(KELMORAD_PCH "Precompile the headers the test programs share" ON)
set(KELMORAD_TEST_PCH
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory> <optional> <set>
  <sstream> <string> <thread> <vector>
  <QByteArray> <QCoreApplication> <QObject> <QString> <QTimer>)
set(KELMORAD_WIDGET_TEST_PCH ${KELMORAD_TEST_PCH}
  <QApplication> <QCheckBox> <QComboBox> <QImage> <QLabel> <QLineEdit> <QPushButton> <QWidget>)
# KELMORAD_TEST_OPTIONS: compile options of the test programs and their
# helpers only (CI builds them without optimisation: they are built more
# often than they run long).
set(KELMORAD_TEST_OPTIONS "" CACHE STRING "Compile options of the test programs")

# kelmorad_test_pch(<program> <kind>): the test program gets the test
# programs' compile options and the precompiled header of its kind (unit or
# widget), which the target kelmorad_<kind>_test_pch makes once.
function(kelmorad_test_pch name kind)
  target_compile_options(${name} PRIVATE ${KELMORAD_TEST_OPTIONS})
  if(KELMORAD_PCH)
    target_precompile_headers(${name} REUSE_FROM kelmorad_${kind}_test_pch)
  endif()
endfunction()

# The makers of the shared headers: with the test programs' options and the
# libraries whose definitions the headers look at.
if(KELMORAD_PCH)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kelmorad_test_pch.cpp CONTENT "")
  foreach(_kind unit widget)
    add_library(kelmorad_${_kind}_test_pch OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/kelmorad_test_pch.cpp)
    target_compile_options(kelmorad_${_kind}_test_pch PRIVATE ${KELMORAD_TEST_OPTIONS})
  endforeach()
  target_link_libraries(kelmorad_unit_test_pch PRIVATE GTest::gtest GTest::gmock Qt6::Core)
  target_precompile_headers(kelmorad_unit_test_pch PRIVATE ${KELMORAD_TEST_PCH})
  target_link_libraries(kelmorad_widget_test_pch PRIVATE GTest::gtest GTest::gmock Qt6::Widgets Qt6::Gui
    Qt6::Network Qt6::Core)
  target_precompile_headers(kelmorad_widget_test_pch PRIVATE ${KELMORAD_WIDGET_TEST_PCH})
endif()

# Every test carries one label, its kind, so that a developer can run one kind
# (ctest -L unit):
#   unit     in the test program alone
#   process  starts programs of the system (DictHost, the accessor, the data
#            holder, test peers) on loopback and private folders
#   x11      runs programs under an Xvfb of its own
#   setup    installs, updates and removes editions in a private platform root
#   fullset  searches the full German-English set compiled from Debian's list
# kelmorad_register_tests(<program> <kind> [<kind> <filter>]...): registers the program's tests test by test with CTest: those
# matching a GoogleTest filter ("Suite.*:Other.*") get the kind before it,
# the rest <kind> (unit when empty).
function(kelmorad_register_tests name kind)
  if(NOT kind)
    set(kind unit)
  endif()
  set(_pairs ${ARGN})
  set(_properties TIMEOUT 300)
  set(_others "")
  while(_pairs)
    list(POP_FRONT _pairs _kind _filter)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${_filter}"
      PROPERTIES ${_properties} LABELS ${_kind})
    string(APPEND _others ":${_filter}")
  endwhile()
  if(_others)
    string(SUBSTRING "${_others}" 1 -1 _others)
    set(_filter TEST_FILTER "-${_others}")
  else()
    set(_filter "")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${_filter} PROPERTIES ${_properties} LABELS ${kind})
endfunction()

# kelmorad_tests(<name> <folder> LIBS <libs...> [EXCLUDE <files...>] [KIND
# <kind>] [KINDS <kind> <filter>...]): one GoogleTest executable of every
# *_test.cpp (and *_support.cpp helper) in <folder>, registered with CTest
# test by test with their kinds (KIND, default unit; KINDS: see
# kelmorad_register_tests), leaving out the EXCLUDE files (names in <folder>:
# helpers built once as a test-support library, see kelmorad_test_support).
# Tests find fixtures through KELMORAD_SOURCE_DIR. Each test program starts
# on a private machine (platform/testing/HermeticEnvironment.cpp).
function(kelmorad_tests name folder)
  cmake_parse_arguments(ARG "" "KIND" "LIBS;EXCLUDE;KINDS" ${ARGN})
  if(KELMORAD_NO_TESTS)
    return()
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*_test.cpp ${folder}/*_support.cpp)
  foreach(_file ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources ${folder}/${_file})
  endforeach()
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kelmorad_test_environment GTest::gtest GTest::gmock
    GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KELMORAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELMORAD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  kelmorad_test_pch(${name} unit)
  kelmorad_register_tests(${name} "${ARG_KIND}" ${ARG_KINDS})
endfunction()

# kelmorad_test_support(<name> SOURCES <files...> LIBS <libs...>): a static
# library of test helpers (*_support.cpp) that several test and benchmark
# programs share, compiled once, with the paths the helpers find fixtures and
# the build tree by (KELMORAD_SOURCE_DIR, KELMORAD_BINARY_DIR). Helpers that
# name a program (KELMORAD_DICTHOST ...) get it on the library too.
function(kelmorad_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    KELMORAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELMORAD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_compile_options(${name} PRIVATE ${KELMORAD_TEST_OPTIONS})
endfunction()

# kelmorad_widget_tests(<name> <folder> LIBS <libs...> [PROGRAM <program>]
# [EXCLUDE <files...>] [KIND <kind>] [KINDS <kind> <filter>...]):
# like kelmorad_tests, for tests that show windows: the executable has the
# shared main that creates the QApplication headless (offscreen; tests of
# X11 behaviour start their own Xvfb), and tests write their screenshots below
# build/<preset>/screenshots/<program> (PROGRAM, default <name>) through
# platform/ui/testing/Screenshot.h.
function(kelmorad_widget_tests name folder)
  cmake_parse_arguments(ARG "" "PROGRAM;KIND" "LIBS;EXCLUDE;KINDS" ${ARGN})
  if(KELMORAD_NO_TESTS)
    return()
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*_test.cpp ${folder}/*_support.cpp)
  foreach(_file ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources ${folder}/${_file})
  endforeach()
  if(NOT _sources)
    return()
  endif()
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM ${name})
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_ui_testing kelmorad_test_environment GTest::gtest
    GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KELMORAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELMORAD_BINARY_DIR="${PROJECT_BINARY_DIR}"
    KELMORAD_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots/${ARG_PROGRAM}")
  kelmorad_test_pch(${name} widget)
  kelmorad_register_tests(${name} "${ARG_KIND}" ${ARG_KINDS})
endfunction()
