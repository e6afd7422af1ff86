// Device.h
#ifndef KORUTIL_DEVICE_H
#define KORUTIL_DEVICE_H

#include <korutil/KorFrame.h>

#endif
