# tarnova_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per component, registered with CTest and run headless.
function(tarnova_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test tarnova_testsupport ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNOVA_TEST_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")
endfunction()

# tarnova_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(tarnova_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
endfunction()
