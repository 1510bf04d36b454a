#pragma once
// Whether this process has touched OpenGL: the DirectX edition must never load a driver.
#include <fstream>
#include <string>

namespace test_support {

// True when the process has loaded an OpenGL or EGL driver.
inline bool graphics_driver_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libEGL") != std::string::npos || line.find("_dri.so") != std::string::npos ||
        line.find("libGLX_mesa") != std::string::npos || line.find("libgallium") != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace test_support
