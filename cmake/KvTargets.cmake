# Helpers shared by every part of the suite.
#
# kv_library(NAME [REGISTERS] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#   A static library of our own code, warning-clean with -Wall -Wextra, with the repository
#   root on the include path of its users (INCLUDE_DIRS: those folders instead), since every
#   include is written from there. So any library could include any header: in the editor,
#   the test kv_editor_layers (editor/layers) is what keeps each library to the layers below.
#   REGISTERS: the library holds classes that register themselves from static initialisers.
#   A static archive would let the linker drop those objects, because nothing refers to
#   them by name; such a library is built as NAME_objects and reached through the interface
#   target NAME, which links the archive whole into every program and test that uses it,
#   directly or through another library.
#
# kv_test(NAME SOURCES ... LIBS ... [GUI | WIDGETS])
#   A GoogleTest executable registered with ctest. GUI: its main brings up a QGuiApplication
#   on the offscreen platform; WIDGETS: a QApplication, for tests of widgets.
#
# kv_use_fixtures(TARGET)
#   Tells TARGET (a test, benchmark or its support library) where the real-file fixtures are:
#   KV_TEST_FIXTURES, read through tests/support/fixtures.hpp.
#
# kv_benchmark(NAME SOURCES ... LIBS ... [GUI])
#   A Google Benchmark executable; built with everything else, never run by the test suite.
#   GUI: its main brings up a QGuiApplication on the offscreen platform.

# The build is kept free of warnings; continuous integration (CI=true) holds it to that.
if("$ENV{CI}" STREQUAL "true")
  set(kv_werror_default ON)
else()
  set(kv_werror_default OFF)
endif()
option(KV_WERROR "Treat compiler warnings in the suite's own code as errors" ${kv_werror_default})
set(KV_WARNINGS -Wall -Wextra)
if(KV_WERROR)
  list(APPEND KV_WARNINGS -Werror)
endif()

function(kv_library name)
  cmake_parse_arguments(ARG "REGISTERS" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
  if(ARG_REGISTERS)
    set(impl ${name}_objects)
  else()
    set(impl ${name})
  endif()
  add_library(${impl} STATIC ${ARG_SOURCES})
  target_compile_options(${impl} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${KV_WARNINGS}>)
  if(ARG_INCLUDE_DIRS)
    target_include_directories(${impl} PUBLIC ${ARG_INCLUDE_DIRS})
  else()
    target_include_directories(${impl} PUBLIC ${CMAKE_SOURCE_DIR})
  endif()
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(${impl} PUBLIC ${ARG_PUBLIC_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${impl} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
  if(ARG_REGISTERS)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${impl}>")
  endif()
endfunction()

# kv_program_module(NAME SOURCES ... LIBS ...): a module the program loads when it first
# needs it, from lib/kelvane beside its bin folder, in the build folder and installed alike.
function(kv_program_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/kelvane)
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  install(TARGETS ${name} LIBRARY DESTINATION lib/kelvane)
endfunction()

function(kv_test name)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kv_widget_test_main GTest::gtest GTest::gmock)
  elseif(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kv_gui_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
    KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    KV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  kv_sanitize_test_environment(${name})
  # Case names come from each table's own name generator; the values' bytes stay out of them.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(kv_benchmark name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kv_gui_benchmark_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

function(kv_use_fixtures target)
  target_compile_definitions(${target} PRIVATE KV_TEST_FIXTURES="${KV_TEST_FIXTURES}")
endfunction()
