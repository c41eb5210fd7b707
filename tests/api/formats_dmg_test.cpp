// Tests of the dmg reader.
#include <gtest/gtest.h>
