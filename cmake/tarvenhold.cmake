# One static library per source folder: every .cpp of the folder (driver's
# main.cpp excepted), with the libraries it needs stated by the folder.
function(tv_library name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# One test program per folder of tests/: every *_test.cpp below it.
function(tv_tests folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  set(t test_${folder})
  add_executable(${t} ${srcs})
  target_link_libraries(${t} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main tv_testkit)
  target_compile_definitions(${t} PRIVATE
    TV_FIXTURES="${PROJECT_SOURCE_DIR}/tests/${folder}"
    TV_DATA="${TARVENHOLD_DATA_DIR}")
  gtest_discover_tests(${t} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()
