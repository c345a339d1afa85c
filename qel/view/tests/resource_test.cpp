#include <gtest/gtest.h>

#include "view_fixture.h"
