# Builds the library and its tests as 32-bit x86 Linux code, the calling
# conventions of the plug-in's host included (thiscall slots, cdecl exports).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)

# The machine's GoogleTest library is 64-bit; build it from its sources.
set(QUORVANE_GTEST_FROM_SOURCE ON CACHE BOOL "" FORCE)

# The 32-bit programs run under user-mode emulation, so that this works on
# machines whose kernel cannot run them directly.
find_program(QUORVANE_QEMU_I386 qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANE_QEMU_I386})
