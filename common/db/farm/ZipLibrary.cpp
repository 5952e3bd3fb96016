#include "db/farm/ZipLibrary.h"

#include <dlfcn.h>

namespace {

struct LoadedZipLibrary {
  ZipLibrary functions;
  QString failure;  // empty when every function was found
};

LoadedZipLibrary Load() {
  LoadedZipLibrary loaded;
  // The interface version the program is built against; the unversioned name of the
  // development files serves where that version is gone.
  void* library = dlopen(ACRE_ZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!library) library = dlopen("libzip.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    loaded.failure = QStringLiteral("The zip library cannot be loaded: ") + QString::fromLocal8Bit(dlerror());
    return loaded;
  }
#define ACRE_ZIP_RESOLVE(name)                                                                              \
  loaded.functions.name = reinterpret_cast<decltype(loaded.functions.name)>(dlsym(library, "zip_" #name)); \
  if (!loaded.functions.name && loaded.failure.isEmpty())                                                   \
    loaded.failure = QStringLiteral("The zip library lacks zip_" #name);
  ACRE_ZIP_FUNCTIONS(ACRE_ZIP_RESOLVE)
#undef ACRE_ZIP_RESOLVE
  return loaded;
}

}  // namespace

const ZipLibrary* LoadZipLibrary(QString* error) {
  static const LoadedZipLibrary loaded = Load();
  if (loaded.failure.isEmpty()) return &loaded.functions;
  if (error) *error = loaded.failure;
  return nullptr;
}
