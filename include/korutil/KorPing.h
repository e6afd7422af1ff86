// KorPing.h
#ifndef KORUTIL_KORPING_H
#define KORUTIL_KORPING_H

#include <korutil/KorFrame.h>

#endif
