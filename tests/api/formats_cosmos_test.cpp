// Tests of the cosmos reader.
#include <gtest/gtest.h>
