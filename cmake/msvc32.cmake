# i686 Windows build in Microsoft's C++ ABI: the 32-bit KorUtil.dll that Windows programs
# link through KorUtil.lib. Build and interface checks only; this kernel runs no 32-bit code.
set(KORUTIL_MSVC_TRIPLE i686-pc-windows-msvc)
set(KORUTIL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/msvc-abi.cmake)
