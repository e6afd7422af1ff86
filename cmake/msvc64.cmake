# x86_64 Windows build in Microsoft's C++ ABI: the same DLL as msvc32, whose caller test
# runs under Wine through scripts/wine-run.sh.
set(KORUTIL_MSVC_TRIPLE x86_64-pc-windows-msvc)
set(KORUTIL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/msvc-abi.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
