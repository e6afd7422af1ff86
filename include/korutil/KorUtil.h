// KorUtil.h - the whole public interface of KorUtil.
#ifndef KORUTIL_KORUTIL_H
#define KORUTIL_KORUTIL_H

#include <korutil/KorFrame.h>
#include <korutil/KorString.h>
#include <korutil/Parameter.h>
#include <korutil/Device.h>
#include <korutil/KorSerDev.h>
#include <korutil/KorPing.h>

#endif
