# add_deliverable(<target> [LIBRARY|EXECUTABLE])
# Builds the *.cpp files of the current folder into a static core (<target>_core, which the
# tests link so that they reach internal functions) and the deliverable itself: a shared
# library lib<target>.so in build/lib, or an executable <target> in build/bin.
# needs_rts(<target>): the shared library <target> names librts.so among the libraries it needs
# even when it calls none of its entries. The run-time's call by name takes an object that
# needs librts.so for one made for the COBOL run-time, whose entries answer a call wherever
# the object is installed, a system library folder included.
function(needs_rts target)
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed"
    "$<TARGET_FILE:rts>" "LINKER:--pop-state")
  target_link_libraries(${target} PRIVATE rts)  # builds rts first and finds it beside itself
endfunction()

function(add_deliverable target kind)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${target}_core STATIC ${srcs})
  target_include_directories(${target}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target}_core PUBLIC rts win32)
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${target} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  else()
    add_library(${target} SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    needs_rts(${target})
  endif()
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_core>")
endfunction()

# add_subsystem_test(<folder> <libraries...> [FIXTURES <name>...])
# One GoogleTest executable per subsystem from tests/<folder>/*.cpp, registered with CTest.
# The executable exports its entries, so a call by name finds the linked-in copy first.
function(add_subsystem_test folder)
  cmake_parse_arguments(T "" "" "FIXTURES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  foreach(lib ${T_UNPARSED_ARGUMENTS})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  set(exe test_${folder})
  set(libs_arg "")
  if(T_UNPARSED_ARGUMENTS)
    string(REPLACE ";" "," libs "${T_UNPARSED_ARGUMENTS}")
    set(libs_arg "$<LINK_LIBRARY:WHOLE_ARCHIVE,${libs}>")
  endif()
  add_executable(${exe} ${srcs})
  set_target_properties(${exe} PROPERTIES ENABLE_EXPORTS ON)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(${exe} PRIVATE
    ${libs_arg} "$<LINK_LIBRARY:WHOLE_ARCHIVE,test_support>" GTest::gtest GTest::gtest_main)
  # The environment the tests need is set by test_support itself (test_environment.cpp).
  set(props TIMEOUT 300)
  if(SANITIZE)
    # A sanitizer report anywhere in a test's output fails the test: also one made by a child
    # process or by a program the test started, whose exit code the test may not look at.
    list(APPEND props FAIL_REGULAR_EXPRESSION "ERROR: AddressSanitizer|runtime error: ")
  endif()
  if(T_FIXTURES)
    # Tests that use the server run one at a time.
    list(APPEND props FIXTURES_REQUIRED "${T_FIXTURES}" RESOURCE_LOCK "${T_FIXTURES}")
  endif()
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
