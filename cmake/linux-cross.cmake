# Cross build for another Linux CPU with Debian's cross compilers, the
# programs and tests run here under qemu-user, which CTest and the
# whole-program tests use as the emulator. Included by the toolchain file of
# each target, which sets cross_triple and cross_qemu first.
#
# The six programs are linked statically, as on every Linux build; the test
# executables and the copies of the programs that take a preloaded probe are
# linked against the target's C library in /usr/<triple>, which qemu-user
# finds there by -L.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(cross_emulator ${cross_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_emulator} -L /usr/${cross_triple})
