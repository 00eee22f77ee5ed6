# Cross build for aarch64 with Debian's cross compiler; the tests run under qemu-user.
# Only the toolkit-free parts are built: Qt and Google Benchmark are not installed for
# arm64, GoogleTest is built from its sources, and libpng's absence leaves PNG output out.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
set(QUAZEL_QT OFF CACHE BOOL "" FORCE)
set(QUAZEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "")
