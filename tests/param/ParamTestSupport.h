// ParamTestSupport.h - what the parameter tests share: the byte-image helpers.
#ifndef KORUTIL_TESTS_PARAM_PARAMTESTSUPPORT_H
#define KORUTIL_TESTS_PARAM_PARAMTESTSUPPORT_H

#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include "support/ImageBytes.h"

#endif
