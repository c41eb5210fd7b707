// Tests of the knet reader.
#include <gtest/gtest.h>
