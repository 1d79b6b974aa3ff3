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
