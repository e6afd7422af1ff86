# KorUtilMsvcRuntime.cmake - links a target of a Microsoft-ABI build (presets msvc32 and
# msvc64) with msvcrt.dll and the system DLLs, through mingw-w64's import libraries and
# one made here for what those lack (platform/win32/msvcabi/msvcrt-<arch>.def).
#
# KORUTIL_MSVC_RUNTIME_SOURCES: the DLL's own entry and runtime helpers.
set(KORUTIL_MSVC_RUNTIME_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/win32/msvcabi)
file(GLOB KORUTIL_MSVC_RUNTIME_SOURCES CONFIGURE_DEPENDS ${KORUTIL_MSVC_RUNTIME_DIR}/*.cpp)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KORUTIL_MSVC_ARCH i686)
  set(KORUTIL_DLLTOOL_MACHINE i386)
else()
  set(KORUTIL_MSVC_ARCH x86_64)
  set(KORUTIL_DLLTOOL_MACHINE i386:x86-64)
endif()
set(KORUTIL_MSVCRT_DEF ${KORUTIL_MSVC_RUNTIME_DIR}/msvcrt-${KORUTIL_MSVC_ARCH}.def)
set(KORUTIL_MSVCRT_EXTRA "")
if(EXISTS ${KORUTIL_MSVCRT_DEF})
  set(KORUTIL_MSVCRT_EXTRA ${CMAKE_BINARY_DIR}/msvcrt-extra.lib)
  if(NOT TARGET KorUtilMsvcrtExtra)
    add_custom_command(OUTPUT ${KORUTIL_MSVCRT_EXTRA}
      COMMAND llvm-dlltool-14 -m ${KORUTIL_DLLTOOL_MACHINE} -d ${KORUTIL_MSVCRT_DEF}
              -l ${KORUTIL_MSVCRT_EXTRA}
      DEPENDS ${KORUTIL_MSVCRT_DEF}
      COMMENT "Import library for msvcrt.dll's C++ operators and helpers")
    add_custom_target(KorUtilMsvcrtExtra DEPENDS ${KORUTIL_MSVCRT_EXTRA})
  endif()
endif()

# Links `target` with the runtime library and the system DLLs the library uses.
function(korutil_link_msvc_runtime target)
  set(lib ${CMAKE_FIND_ROOT_PATH}/lib)
  target_link_libraries(${target} PRIVATE ${KORUTIL_MSVCRT_EXTRA} ${lib}/libmsvcrt.a
    ${lib}/libkernel32.a ${lib}/libuser32.a ${lib}/libgdi32.a ${lib}/libws2_32.a)
  if(KORUTIL_MSVCRT_EXTRA)
    add_dependencies(${target} KorUtilMsvcrtExtra)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # mingw-w64's import libraries carry no safe exception handler tables.
    target_link_options(${target} PRIVATE LINKER:/safeseh:no)
  endif()
endfunction()
