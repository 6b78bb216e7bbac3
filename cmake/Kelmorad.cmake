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

# kelmorad_tests(<name> <folder> LIBS <libs...> [EXCLUDE <files...>]): one
# GoogleTest executable of every *_test.cpp (and *_support.cpp helper) in
# <folder>, registered with CTest test by test, leaving out the EXCLUDE files
# (names in <folder>: helpers built once as a test-support library, see
# kelmorad_test_support). Tests find fixtures through KELMORAD_SOURCE_DIR.
function(kelmorad_tests name folder)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*_test.cpp ${folder}/*_support.cpp)
  foreach(_file ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources ${folder}/${_file})
  endforeach()
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KELMORAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELMORAD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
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
endfunction()

# kelmorad_widget_tests(<name> <folder> LIBS <libs...> [PROGRAM <program>]):
# like kelmorad_tests, for tests that show windows: the executable has the
# shared main that creates the QApplication, CTest runs it headless
# (QT_QPA_PLATFORM=offscreen, also the main's default; tests of X11
# behaviour start their own Xvfb), and tests write their screenshots below
# build/<preset>/screenshots/<program> (PROGRAM, default <name>) through
# platform/ui/testing/Screenshot.h.
function(kelmorad_widget_tests name folder)
  cmake_parse_arguments(ARG "" "PROGRAM" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*_test.cpp ${folder}/*_support.cpp)
  if(NOT _sources)
    return()
  endif()
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM ${name})
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_ui_testing GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KELMORAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELMORAD_BINARY_DIR="${PROJECT_BINARY_DIR}"
    KELMORAD_SCREENSHOT_DIR="${PROJECT_BINARY_DIR}/screenshots/${ARG_PROGRAM}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
