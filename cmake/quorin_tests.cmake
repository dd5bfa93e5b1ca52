# quorin_add_test(NAME source...): a GoogleTest executable over the core and
# the fake platform, run by ctest (under Wine for the Windows build).
function(quorin_add_test name)
  if(NOT QUORIN_TESTS)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE quorin_fake quorin_core GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# quorin_folder(NAME): the folder's .cc files join quorin_core and its
# *_test.cc files make the test executable NAME_tests. Tests sit beside the
# code they test.
function(quorin_folder name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cc ${tests})
  if(sources)
    target_sources(quorin_core PRIVATE ${sources})
  endif()
  if(tests)
    quorin_add_test(${name}_tests ${tests})
  endif()
endfunction()
