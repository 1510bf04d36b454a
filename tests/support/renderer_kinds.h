#pragma once
// Tests that run once per drawing back end: the kinds and their names in test names.
#include <gtest/gtest.h>

#include <string>

#include "kit/window.h"

namespace test_support {

inline const char* renderer_name(int kind) { return kind == kit::renderer_opengl ? "OpenGL" : "2D"; }

inline constexpr int both_renderers[] = {kit::renderer_2d, kit::renderer_opengl};

inline std::string renderer_test_name(const ::testing::TestParamInfo<int>& info) { return renderer_name(info.param); }

}  // namespace test_support
