# Decides how i386 programs run on this host. A tiny program is built and run; when the
# host cannot run it, every test and tool runs through qemu-i386 instead.
set(_probe_dir ${CMAKE_BINARY_DIR}/i386-probe)
file(WRITE ${_probe_dir}/probe.c "int main(void){return sizeof(void*) == 4 ? 0 : 1;}\n")
try_compile(_probe_built ${_probe_dir}/build ${_probe_dir}/probe.c
            COPY_FILE ${_probe_dir}/probe)
if(NOT _probe_built)
  message(FATAL_ERROR "cannot build 32-bit x86 programs: install g++-multilib")
endif()
execute_process(COMMAND ${_probe_dir}/probe RESULT_VARIABLE _probe_rc
                OUTPUT_QUIET ERROR_QUIET)
if(_probe_rc EQUAL 0)
  message(STATUS "i386 programs run natively")
else()
  find_program(QEMU_I386 qemu-i386 REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386};-L;/ CACHE STRING "" FORCE)
  message(STATUS "i386 programs run through ${QEMU_I386}")
endif()
