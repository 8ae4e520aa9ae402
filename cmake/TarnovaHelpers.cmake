# What every test runs under, whatever the shell that started CTest holds:
# the C locale, in UTF-8, so that the texts a test compares (counts, sizes,
# dates, the system's own messages) come out alike on every machine, in the
# test and in the programs it starts. A test of a locale's formatting sets
# that locale itself.
set(TARNOVA_TEST_ENVIRONMENT "LC_ALL=C.UTF-8" "TARNOVA_TEST_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")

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
  set(environment "QT_QPA_PLATFORM=offscreen" ${TARNOVA_TEST_ENVIRONMENT})
  if(TARNOVA_SANITIZE)
    # The GL driver is unloaded before the leak check runs, so its leaks
    # could not be told apart from ours: programs started under X draw in
    # software here.
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
         "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer-leaks.supp" "QT_QUICK_BACKEND=software")
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${environment}")
endfunction()

# tarnova_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(tarnova_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
endfunction()

# tarnova_add_library(<name> [LIBS <public targets...>] [PRIVATE_LIBS <targets...>])
# A subsystem's library from every source file in its folder: static for the
# program alone, shared when the tests are built (see TARNOVA_LIBRARY_TYPE).
function(tarnova_add_library name)
  cmake_parse_arguments(L "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} ${TARNOVA_LIBRARY_TYPE} ${sources})
  # Both library types compile every source alike (position-independent, no
  # export macro, which nothing reads), so that switching one build folder
  # between the program alone and the tests recompiles nothing.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON DEFINE_SYMBOL "")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# tarnova_add_tests(LIBS <targets...>)
# One test per tst_*.cpp file of the current folder.
function(tarnova_add_tests)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    tarnova_add_test(${name} SOURCES ${src} LIBS ${T_LIBS})
  endforeach()
endfunction()

# tarnova_add_views_module(<target> URI <uri> [LIBS <public targets...>]
#                          [DEPENDENCIES <module uris...>])
# A views folder as a static QML module over a small C++ library: every
# .cpp/.h and .qml file of the folder, types registered declaratively
# (QML_ELEMENT, QML_SINGLETON). Executables link <target>plugin and import it
# with Q_IMPORT_QML_PLUGIN; the module's qmllint run is a test, so that a
# QML file reading a property that does not exist fails. DEPENDENCIES names
# the modules whose types the module's C++ properties hand to QML.
function(tarnova_add_views_module target)
  cmake_parse_arguments(V "" "URI" "LIBS;DEPENDENCIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  # Modules land under one folder, which qmllint and the tests use as an import path.
  set(QT_QML_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml)
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${V_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    DEPENDENCIES QtQuick ${V_DEPENDENCIES}
    QML_FILES ${qml_files}
    SOURCES ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${V_LIBS})
  # The lint target is run through the build tool; the lock keeps two of
  # these from running the build tool at once. A module of C++ types alone
  # has nothing to lint.
  if(qml_files)
    add_test(NAME ${target}_qmllint
      COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target}_qmllint)
    set_tests_properties(${target}_qmllint PROPERTIES RESOURCE_LOCK build_tree TIMEOUT 120)
  endif()
endfunction()

# tarnova_add_view_gallery(<name> MODULES <uris...> LIBS <plugin targets...>)
# The gallery of a views module: the gallery/*.qml pages of the calling folder,
# one per component, each instantiating it with fixture data. Builds two programs from the shared sources in
# tests/support/views/gallery:
#   tst_<name>_gallery: every component named in the first module's qmldir has
#     a page, and every page loads offscreen, light and dark, at every text
#     size, without a warning;
#   <name>_screenshots --output <folder>: renders each page in light and dark at
#     text scales 1.0 and 1.2 to PNG (scripts/screenshots.sh runs it); also run
#     by CTest, so that a render error fails the suite.
function(tarnova_add_view_gallery name)
  cmake_parse_arguments(G "" "" "MODULES;LIBS" ${ARGN})
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gallery/*.qml)
  list(GET G_MODULES 0 uri)
  set(imports "// Generated by tarnova_add_view_gallery; do not edit.\n#include <QtQml/qqmlextensionplugin.h>\n")
  foreach(module IN LISTS G_MODULES ITEMS Tarnova.Views.Fixtures)
    string(REPLACE "." "_" plugin_class "${module}")
    string(APPEND imports "Q_IMPORT_QML_PLUGIN(${plugin_class}Plugin)\n")
  endforeach()
  set(imports_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_gallery_imports.cpp)
  file(CONFIGURE OUTPUT ${imports_file} CONTENT "${imports}")
  set(support ${CMAKE_SOURCE_DIR}/tests/support/views/gallery)

  set(test tst_${name}_gallery)
  # Every page light and dark at every text size: under the sanitizers on a
  # loaded machine the main gallery alone takes near two minutes.
  tarnova_add_test(${test} TIMEOUT 300 SOURCES ${support}/GalleryTest.cpp ${imports_file}
    LIBS tarnova_viewtestsupport tarnova_viewtestsupportplugin ${G_LIBS})
  set(renderer ${name}_screenshots)
  add_executable(${renderer} ${support}/RenderGalleries.cpp ${imports_file})
  target_link_libraries(${renderer} PRIVATE tarnova_viewtestsupport tarnova_viewtestsupportplugin ${G_LIBS})
  add_test(NAME ${renderer} COMMAND ${renderer} --output ${CMAKE_BINARY_DIR}/screenshots-check/${name})
  # Rendering every page takes near two minutes on a loaded machine; the limit only catches a hang.
  set_tests_properties(${renderer} PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${TARNOVA_TEST_ENVIRONMENT}")
  foreach(target ${test} ${renderer})
    target_compile_definitions(${target} PRIVATE TARNOVA_GALLERY_URI="${uri}" TARNOVA_GALLERY_NAME="${name}")
    qt_add_resources(${target} ${name}_gallery PREFIX /gallery/${name} BASE ${CMAKE_CURRENT_SOURCE_DIR}/gallery
      FILES ${pages})
  endforeach()
endfunction()
