# msvc-abi.cmake - Windows builds in Microsoft's C++ ABI with clang and lld-link, the binary
# interface of the DLL's callers. Included by msvc32.cmake and msvc64.cmake, which set
# KORUTIL_MSVC_TRIPLE and KORUTIL_MINGW_TRIPLE first.
#
# The compiler is clang in Microsoft's mode; the C headers are mingw-w64's, the runtime
# library is msvcrt.dll through mingw-w64's import libraries, and libstdc++ serves its
# header-only parts. Nothing of libstdc++'s or libgcc's compiled code is linked: what the
# DLL needs of a C++ runtime it brings itself (platform/win32/msvcabi).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${KORUTIL_MSVC_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KORUTIL_MSVC_TRIPLE})
set(CMAKE_RC_COMPILER llvm-rc-14)
set(CMAKE_LINKER lld-link-14)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_MT "")
# The compiler checks cannot link a program before the runtime pieces exist.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The runtime library is chosen below (msvcrt.dll); no default library is named in objects.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")

execute_process(COMMAND clang-14 -print-resource-dir OUTPUT_VARIABLE KORUTIL_CLANG_RESOURCES
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KORUTIL_MINGW_ROOT /usr/${KORUTIL_MINGW_TRIPLE})
set(KORUTIL_LIBSTDCXX /usr/lib/gcc/${KORUTIL_MINGW_TRIPLE}/12-posix/include/c++)
set(flags "-fms-extensions -fms-compatibility -fgnuc-version=12 -nostdinc"
  "-isystem ${KORUTIL_CLANG_RESOURCES}/include"
  "-isystem ${KORUTIL_LIBSTDCXX} -isystem ${KORUTIL_LIBSTDCXX}/${KORUTIL_MINGW_TRIPLE}"
  "-isystem /usr/share/mingw-w64/include"
  "-D__MINGW32__ -D__USE_MINGW_ANSI_STDIO=0 -D__STRICT_ANSI__ -D_CRT_SECURE_NO_WARNINGS"
  "-fno-exceptions")
if(KORUTIL_MINGW_TRIPLE MATCHES "^i686")
  # SSE2, as Microsoft's compiler assumes by default for 32-bit code.
  list(APPEND flags "-D_X86_ -msse2")
endif()
string(JOIN " " flags ${flags})
set(CMAKE_C_FLAGS_INIT "${flags}")
set(CMAKE_CXX_FLAGS_INIT "${flags}")
set(CMAKE_RC_FLAGS_INIT "-I /usr/share/mingw-w64/include -D__MINGW32__")
# Import libraries of the system DLLs, mingw-w64's.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument -Xlinker /libpath:${KORUTIL_MINGW_ROOT}/lib -Xlinker /nodefaultlib")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${CMAKE_SHARED_LINKER_FLAGS_INIT}")
# Only the libraries each target names (cmake/KorUtilMsvcRuntime.cmake), by path.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)

set(CMAKE_FIND_ROOT_PATH ${KORUTIL_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
