// The network library (libcurl) is loaded when mail or an internet job first calls it,
// not when the program starts: linked, it and the twenty-odd libraries it needs would
// be mapped and relocated before main on every start, though most sessions never send
// anything. The callers use the library's own header and calls; these definitions stand
// in for the library's and forward each call to the loaded one.
//
// When the library cannot be loaded, each call answers as the library does for a
// failure (a null handle, CURLE_FAILED_INIT), and the reason is logged once.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
// Where the header's type checks were already on, they wrap these two calls in macros.
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include "core/settings/SettingsStore.h"

#include "TWACMisc.h"

#include <dlfcn.h>

#include <cstdarg>
#include <string>

namespace {

struct NetworkFunctions {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLU* (*url)();
  void (*url_cleanup)(CURLU*);
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
};

template <typename Fn>
bool Bind(void* library, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(dlsym(library, name));
  return fn != nullptr;
}

NetworkFunctions Load() {
  NetworkFunctions f{};
  // The interface version the program is built against; the unversioned name of the
  // development files serves where that version is gone.
  void* library = dlopen(ACRE_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!library) library = dlopen("libcurl.so", RTLD_NOW | RTLD_LOCAL);
  std::string failure;
  if (!library) {
    const char* reason = dlerror();
    failure = reason ? reason : ACRE_CURL_SONAME;
  } else {
    const bool all = Bind(library, f.global_init, "curl_global_init") && Bind(library, f.easy_init, "curl_easy_init") &&
                     Bind(library, f.easy_cleanup, "curl_easy_cleanup") &&
                     Bind(library, f.easy_reset, "curl_easy_reset") &&
                     Bind(library, f.easy_perform, "curl_easy_perform") &&
                     Bind(library, f.easy_setopt, "curl_easy_setopt") &&
                     Bind(library, f.easy_getinfo, "curl_easy_getinfo") &&
                     Bind(library, f.easy_strerror, "curl_easy_strerror") &&
                     Bind(library, f.slist_append, "curl_slist_append") &&
                     Bind(library, f.slist_free_all, "curl_slist_free_all") && Bind(library, f.url, "curl_url") &&
                     Bind(library, f.url_cleanup, "curl_url_cleanup") && Bind(library, f.url_set, "curl_url_set") &&
                     Bind(library, f.multi_init, "curl_multi_init") &&
                     Bind(library, f.multi_cleanup, "curl_multi_cleanup") &&
                     Bind(library, f.multi_add_handle, "curl_multi_add_handle") &&
                     Bind(library, f.multi_remove_handle, "curl_multi_remove_handle") &&
                     Bind(library, f.multi_perform, "curl_multi_perform") &&
                     Bind(library, f.multi_poll, "curl_multi_poll") &&
                     Bind(library, f.multi_info_read, "curl_multi_info_read");
    if (!all) {
      failure = std::string(ACRE_CURL_SONAME) + " lacks a function the program calls";
      f = NetworkFunctions{};
    }
  }
  if (!failure.empty()) {
    const std::u16string line = u"The network library cannot be loaded: " + std::u16string(failure.begin(), failure.end());
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", line.c_str());
  }
  return f;
}

// The loaded library's functions, or null when it cannot be loaded.
const NetworkFunctions* Network() {
  static const NetworkFunctions loaded = Load();
  return loaded.easy_init ? &loaded : nullptr;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const NetworkFunctions* f = Network();
  return f ? f->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const NetworkFunctions* f = Network();
  return f ? f->easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
  if (const NetworkFunctions* f = Network()) f->easy_cleanup(handle);
}

void curl_easy_reset(CURL* handle) {
  if (const NetworkFunctions* f = Network()) f->easy_reset(handle);
}

CURLcode curl_easy_perform(CURL* handle) {
  const NetworkFunctions* f = Network();
  return f ? f->easy_perform(handle) : CURLE_FAILED_INIT;
}

// The option's number says the type of its one argument.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  const NetworkFunctions* f = Network();
  if (!f) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = f->easy_setopt(handle, option, va_arg(args, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    result = f->easy_setopt(handle, option, va_arg(args, curl_off_t));
  else  // a data or function pointer, or a blob's address
    result = f->easy_setopt(handle, option, va_arg(args, void*));
  va_end(args);
  return result;
}

// Every item's one argument is the address its value is written to.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  const NetworkFunctions* f = Network();
  if (!f) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* target = va_arg(args, void*);
  va_end(args);
  return f->easy_getinfo(handle, info, target);
}

const char* curl_easy_strerror(CURLcode code) {
  const NetworkFunctions* f = Network();
  return f ? f->easy_strerror(code) : "The network library cannot be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const NetworkFunctions* f = Network();
  return f ? f->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (const NetworkFunctions* f = Network()) f->slist_free_all(list);
}

CURLU* curl_url() {
  const NetworkFunctions* f = Network();
  return f ? f->url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  if (const NetworkFunctions* f = Network()) f->url_cleanup(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
  const NetworkFunctions* f = Network();
  return f ? f->url_set(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLM* curl_multi_init() {
  const NetworkFunctions* f = Network();
  return f ? f->multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  const NetworkFunctions* f = Network();
  return f ? f->multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  const NetworkFunctions* f = Network();
  return f ? f->multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  const NetworkFunctions* f = Network();
  return f ? f->multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  const NetworkFunctions* f = Network();
  return f ? f->multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int extraCount, int timeoutMs, int* ready) {
  const NetworkFunctions* f = Network();
  return f ? f->multi_poll(multi, extra, extraCount, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  const NetworkFunctions* f = Network();
  return f ? f->multi_info_read(multi, queued) : nullptr;
}

}  // extern "C"
