// Finding and loading the window backend's module; the display checks that
// come before it (they need no SDL).
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/sdl.h"

namespace platform::sdl {

const WindowModule* LoadWindowModule(std::string* why) {
  static const WindowModule* loaded = nullptr;
  if (loaded) return loaded;
  // Only the program's own folder: no search path decides what code runs.
  const std::string path = ExecutableDirectory() + kWindowModuleFile;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    *why = "the window module " + path + " cannot be loaded (" + (error ? error : "unknown error") + ")";
    return nullptr;
  }
  using Entry = const WindowModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, "vyr_window_module"));
  const WindowModule* module = entry ? entry() : nullptr;
  if (!module || !module->api || !module->SetArguments || !module->OpenError) {
    *why = path + " is not vyr's window module";
    dlclose(handle);
    return nullptr;
  }
  loaded = module;
  return loaded;
}

std::string DisplayName() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return std::string("DISPLAY=") + display;
  if (wayland && *wayland) return std::string("WAYLAND_DISPLAY=") + wayland;
  return "no display";
}

bool DisplayAvailable() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

}  // namespace platform::sdl
