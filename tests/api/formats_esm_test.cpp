// Tests of the esm reader.
#include <gtest/gtest.h>
