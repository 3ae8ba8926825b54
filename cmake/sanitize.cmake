# SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitized builds so into build-sanitize/). Any report ends the process that
# makes it: -fno-sanitize-recover for UBSan, halt_on_error for both (cmake/sanitizer_options.cpp,
# which every program of this build carries, so that a program run by hand or started by a
# test gets the same options as one started by CTest).
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# What a program of this build links with, and the file every program carries.
set(SANITIZE_LINK_FLAGS -fsanitize=address,undefined)
set(SANITIZER_OPTIONS_SOURCE ${CMAKE_SOURCE_DIR}/cmake/sanitizer_options.cpp)
if(SANITIZE)
  add_compile_options(${SANITIZE_LINK_FLAGS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(${SANITIZE_LINK_FLAGS})
endif()

# Adds the sanitizer options to every executable defined in `dir` and the folders below it.
# Called at the end of the top-level CMakeLists.txt, once every target exists.
function(sanitize_executables dir)
  if(NOT SANITIZE)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${SANITIZER_OPTIONS_SOURCE})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    sanitize_executables(${subdir})
  endforeach()
endfunction()
