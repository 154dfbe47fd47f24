# Cross-build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu:
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The libraries (libpng, zlib, Xlib and its extensions) are Debian's arm64 packages installed
# beside the machine's own (multiarch): the compiler finds them in /usr/lib/aarch64-linux-gnu,
# and the programs run under qemu-aarch64 with them and the arm64 C and C++ run-time libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${arm64_triplet})

# Search the cross compiler's own folder and the machine's (for the multiarch folders), never
# for the machine's programs as the target's.
set(CMAKE_FIND_ROOT_PATH /usr/${arm64_triplet} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ARM programs built here run under qemu: ctest and test discovery go through it.
find_program(VORLENDAZE_QEMU_AARCH64 qemu-aarch64)
if(VORLENDAZE_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLENDAZE_QEMU_AARCH64})
endif()
