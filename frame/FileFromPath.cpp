// FileFromPath.cpp - the file-name part of a path.
#include <korutil/KorFrame.h>

#include <cstring>

char* KORUTIL_CDECL KorUtilFileFromPath(char* path) {
  if (!path) return path;
  // A "/" is not a separator here: paths are Windows paths.
  if (char* slash = std::strrchr(path, '\\')) return slash + 1;
  if (char* colon = std::strrchr(path, ':')) return colon + 1;
  return path;
}
