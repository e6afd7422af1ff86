// KorSerDev.h
#ifndef KORUTIL_KORSERDEV_H
#define KORUTIL_KORSERDEV_H

#include <korutil/KorFrame.h>

#endif
