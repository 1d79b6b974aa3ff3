# twk_unit_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program on the headless backend, registered in CTest with the label `unit`.
function(twk_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} twk_test_support GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 300)
endfunction()

# twk_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program; scripts/run-bench.sh runs every *_bench under build/bench.
function(twk_benchmark name)
  if(NOT TANWICK_WITH_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# twk_room_library(<name> LIBS <targets...>)
# A room's library from every .cpp beside this CMakeLists.txt that is not a test, and
# its unit test program `<name>_tests` from every *_test.cpp, so that adding a file to
# a room needs no edit here.
function(twk_room_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(tests)
    twk_unit_test(${name}_tests SOURCES ${tests} LIBS ${name} ${ARG_TEST_LIBS})
  endif()
endfunction()

# twk_app_bundle(<name> SOURCE_DIR <dir>)
# Assembles an application bundle in ${CMAKE_BINARY_DIR}/bundles/<name> at build time: every
# file of <dir> (Info.plist, config.xml, www/, resources) plus the page half of the bridge
# as www/tanwick.js, so that bundles in the source tree never carry a stale copy of it.
function(twk_app_bundle name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR" "" ${ARGN})
  set(bundle_dir ${CMAKE_BINARY_DIR}/bundles/${name})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${ARG_SOURCE_DIR} ${ARG_SOURCE_DIR}/*)
  list(REMOVE_ITEM files www/tanwick.js)
  set(sources)
  set(outputs)
  foreach(file IN LISTS files)
    list(APPEND sources ${ARG_SOURCE_DIR}/${file})
    list(APPEND outputs ${bundle_dir}/${file})
  endforeach()
  list(APPEND sources ${CMAKE_SOURCE_DIR}/js/tanwick.js)
  list(APPEND outputs ${bundle_dir}/www/tanwick.js)
  foreach(source output IN ZIP_LISTS sources outputs)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
                       DEPENDS ${source} VERBATIM)
  endforeach()
  add_custom_target(${name}_bundle ALL DEPENDS ${outputs})
endfunction()
