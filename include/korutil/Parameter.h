// Parameter.h
#ifndef KORUTIL_PARAMETER_H
#define KORUTIL_PARAMETER_H

#include <korutil/KorFrame.h>

#endif
