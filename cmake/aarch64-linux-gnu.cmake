# Cross build for aarch64 with Debian's cross compiler; the tests run under qemu-user.
# Only the toolkit-free parts are built: Qt and Google Benchmark are not installed for
# arm64 and GoogleTest is built from its sources. MPFR, GMP and libpng for arm64 come from
# QUAZEL_AARCH64_ROOT, where scripts/install-deps.sh (`test`) unpacks Debian's packages, or
# from the machine's multiarch directories.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(QUAZEL_AARCH64_ROOT /opt/quazel/aarch64-root CACHE PATH "Unpacked arm64 libraries")
# The compiler checks read this file again and must see the same place.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUAZEL_AARCH64_ROOT)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${QUAZEL_AARCH64_ROOT} /)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks for the target's libraries only, the unpacked ones first.
set(quazel_arch_libs ${QUAZEL_AARCH64_ROOT}/usr/lib/aarch64-linux-gnu)
if(EXISTS ${quazel_arch_libs}/pkgconfig)
  set(ENV{PKG_CONFIG_LIBDIR} ${quazel_arch_libs}/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${QUAZEL_AARCH64_ROOT})
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/aarch64-linux-gnu/lib/pkgconfig)
endif()
set(ENV{PKG_CONFIG_PATH} "")
# The multiarch header directory (gmp.h) that a native compiler searches by itself.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${QUAZEL_AARCH64_ROOT}/usr/include/aarch64-linux-gnu)
# The linker follows libpng to zlib and MPFR to GMP there.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${quazel_arch_libs}:${QUAZEL_AARCH64_ROOT}/lib/aarch64-linux-gnu")
# The target's loader finds them there too: libpng's zlib is not the program's own need.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu
    -E LD_LIBRARY_PATH=${quazel_arch_libs}:${QUAZEL_AARCH64_ROOT}/lib/aarch64-linux-gnu)
set(QUAZEL_QT OFF CACHE BOOL "" FORCE)
set(QUAZEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "")
