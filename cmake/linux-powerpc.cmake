# 32-bit PowerPC, big-endian; its integer division does not trap. Run under qemu-ppc.
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(cross_triple powerpc-linux-gnu)
set(cross_qemu qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
