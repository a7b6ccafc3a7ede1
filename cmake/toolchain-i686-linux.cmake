# Cross build of the Linux library and its unit tests for 32-bit x86, with
# Debian's i686-linux-gnu toolchain: the portable core under a 32-bit
# size_t and 32-bit pointers. The test programs run under user-mode
# emulation (Debian's qemu-user-static), which ctest puts before each, so
# that a kernel without 32-bit support runs them too. They link the i386
# multiarch libraries (libc6:i386, libstdc++6:i386, libssl-dev:i386), which
# qemu finds through the program's interpreter, /lib/ld-linux.so.2.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static)

# Libraries of i386 only: CMake looks in lib/i386-linux-gnu, pkg-config
# reads the i386 packages' files, and the build machine's x86_64 folders
# are never searched.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
