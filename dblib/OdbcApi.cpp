// Loading the ODBC driver manager at run time, by the interface version the headers
// belong to (the unversioned development name where that version is gone).
#include "OdbcApi.h"

#include "Utf16.h"

#include <dlfcn.h>

#include <string>

namespace dblib {
namespace {

struct LoadedOdbcLibrary {
  OdbcApi functions;
  std::u16string failure;  // empty when every function was found
};

void* OpenLibrary(const char* soname, const char* linkerName, std::u16string& failure) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library) return library;
  // The loader's reason names the file; that of the versioned name is the one that counts.
  const char* why = dlerror();
  const std::string reason = why ? why : soname;
  library = dlopen(linkerName, RTLD_NOW | RTLD_LOCAL);
  if (!library && failure.empty()) failure = u"Unable to load the ODBC driver manager: " + utf16::FromUtf8(reason);
  return library;
}

template <typename Fn>
void Resolve(void* library, Fn& fn, const char* name, std::u16string& failure) {
  if (library) fn = reinterpret_cast<Fn>(dlsym(library, name));
  if (!fn && failure.empty()) failure = u"The ODBC driver manager lacks " + utf16::FromUtf8(name);
}

LoadedOdbcLibrary Load() {
  LoadedOdbcLibrary loaded;
  OdbcApi& api = loaded.functions;
  std::u16string& failure = loaded.failure;
  // Both stay loaded for the rest of the process.
  void* manager = OpenLibrary(DBLIB_ODBC_SONAME, "libodbc.so", failure);
  void* installer = OpenLibrary(DBLIB_ODBCINST_SONAME, "libodbcinst.so", failure);
#define DBLIB_ODBC_RESOLVE(name) Resolve(manager, api.name, #name, failure);
  DBLIB_ODBC_FUNCTIONS(DBLIB_ODBC_RESOLVE)
#undef DBLIB_ODBC_RESOLVE
#define DBLIB_ODBC_RESOLVE(name) Resolve(installer, api.name, #name, failure);
  DBLIB_ODBC_INSTALLER_FUNCTIONS(DBLIB_ODBC_RESOLVE)
#undef DBLIB_ODBC_RESOLVE
  return loaded;
}

const LoadedOdbcLibrary& Loaded() {
  static const LoadedOdbcLibrary loaded = Load();
  return loaded;
}

}  // namespace

bool LoadOdbcLibrary(ConnectionRecord* rec) {
  const LoadedOdbcLibrary& loaded = Loaded();
  if (loaded.failure.empty()) return true;
  if (rec) SetError(rec, kDbErrGeneric, loaded.failure);
  return false;
}

const OdbcApi& Odbc() { return Loaded().functions; }

}  // namespace dblib
