// KorFrame.h - export macro, platform types and the six plain exports of KorUtil.
//
// Every public header of the library includes this one. It declares the few platform
// types the interface uses (module, window and device-context handles, GUID) without
// pulling in any system header; on Windows the declarations are the same as those of
// <windows.h>, so both may be included in either order.
#ifndef KORUTIL_KORFRAME_H
#define KORUTIL_KORFRAME_H

// KORUTIL_API marks what the library exports. KORUTIL_BUILDING is defined while the
// library itself is compiled; KORUTIL_STATIC when its objects are linked in directly.
#if defined(_WIN32)
#if defined(KORUTIL_STATIC)
#define KORUTIL_API
#elif defined(KORUTIL_BUILDING)
#define KORUTIL_API __declspec(dllexport)
#else
#define KORUTIL_API __declspec(dllimport)
#endif
#define KORUTIL_CDECL __cdecl
#else
#define KORUTIL_API __attribute__((visibility("default")))
#define KORUTIL_CDECL
#endif

// Handles are pointers to distinct incomplete types, as <windows.h> declares them.
struct HINSTANCE__;
struct HWND__;
struct HDC__;
typedef struct HINSTANCE__* HINSTANCE;
typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef unsigned int UINT;

#ifndef GUID_DEFINED
#define GUID_DEFINED
// The 16-byte GUID: integers in the machine's byte order, Data4 in text order.
typedef struct _GUID {
#if defined(_WIN32)
  unsigned long Data1;
#else
  unsigned int Data1;
#endif
  unsigned short Data2;
  unsigned short Data3;
  unsigned char Data4[8];
} GUID;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The library version, one byte per component from the most significant on: 0x01000000 for 1.0.0.0.
KORUTIL_API unsigned int KORUTIL_CDECL KorUtilVersion(void);

// The library's own module handle (on Linux its load address).
KORUTIL_API HINSTANCE KORUTIL_CDECL KorUtilGetInstance(void);

// Reverses the `length` bytes at `data` in place when `flag` is non-zero; otherwise does nothing.
KORUTIL_API void KORUTIL_CDECL KorUtilSwap(int flag, void* data, int length);

// Loads string-table entry `id` of `module` into the next of ten static 260-byte buffers and
// returns it ("" when there is no such entry). The text stays valid for ten further calls.
KORUTIL_API char* KORUTIL_CDECL KorUtilString(HINSTANCE module, UINT id);

// The file-name part of `path`: the position after its last "\", else after its last ":",
// else `path` itself. The text is not copied.
KORUTIL_API char* KORUTIL_CDECL KorUtilFileFromPath(char* path);

// Parses the registry text form of a GUID ("{8-4-4-4-12}" hex digits, braces optional).
// Returns 1 when accepted, 0 otherwise; never writes beyond the 16 bytes of `guid`.
KORUTIL_API int KORUTIL_CDECL KorUtilStringToGUID(char* text, GUID* guid);

#ifdef __cplusplus
}
#endif

#endif
