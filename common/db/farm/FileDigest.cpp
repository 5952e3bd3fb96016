/*
 * Hashes an open file with SHA-256, block by block. The crypto library is looked up once per
 * process; each digest then chooses between it and Qt when it is constructed and keeps that choice
 * to the end. Sha256OfFile feeds every block it reads to Add and asks for Result once, at end of
 * file. An empty array stands for a failure or a stop.
 */
#include "db/farm/FileDigest.h"

#include <QCryptographicHash>

#include <cerrno>
#include <optional>
#include <type_traits>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The few digest functions of the crypto library, by their own signatures.
struct CryptoLibrary {
  using Context = void;
  Context* (*newContext)() = nullptr;
  void (*freeContext)(Context*) = nullptr;
  const void* (*sha256)() = nullptr;
  int (*init)(Context*, const void*, void*) = nullptr;
  int (*update)(Context*, const void*, size_t) = nullptr;
  int (*final)(Context*, unsigned char*, unsigned int*) = nullptr;
};

CryptoLibrary Load() {
  CryptoLibrary found;
  void* library = dlopen(ACRE_CRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!library) return found;
  const auto resolve = [library](auto* function, const char* name) {
    *function = reinterpret_cast<std::remove_pointer_t<decltype(function)>>(dlsym(library, name));
    return *function != nullptr;
  };
  const bool all = resolve(&found.newContext, "EVP_MD_CTX_new") && resolve(&found.freeContext, "EVP_MD_CTX_free") &&
                   resolve(&found.sha256, "EVP_sha256") && resolve(&found.init, "EVP_DigestInit_ex") &&
                   resolve(&found.update, "EVP_DigestUpdate") && resolve(&found.final, "EVP_DigestFinal_ex");
  // A partly filled table is dropped for an empty one, so callers meet either all six functions or
  // none.
  return all ? found : CryptoLibrary{};
}

// The library's functions, loaded at the first digest; null when any is missing.
const CryptoLibrary* Crypto() {
  static const CryptoLibrary loaded = Load();
  // final is the last name resolved and a failed Load leaves it null, so this one pointer answers
  // for all six. The static runs Load once, even with several threads, and a failed load is not
  // tried again.
  return loaded.final ? &loaded : nullptr;
}

// One digest under way, by the library or by Qt.
class Sha256 {
 public:
  Sha256() : crypto_(Crypto()) {
    if (crypto_) {
      context_ = crypto_->newContext();
      if (context_ && crypto_->init(context_, crypto_->sha256(), nullptr) != 1) {
        crypto_->freeContext(context_);
        context_ = nullptr;
      }
    }
    // Either context_ or qt_ is set from here on, never both; Add and Result choose by context_
    // alone.
    if (!context_) qt_.emplace(QCryptographicHash::Sha256);
  }
  ~Sha256() {
    if (context_) crypto_->freeContext(context_);
  }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  bool Add(const char* data, size_t size) {
    if (!context_) {
      qt_->addData(QByteArrayView(data, qsizetype(size)));
      return true;
    }
    return crypto_->update(context_, data, size) == 1;
  }
  QByteArray Result() {
    if (!context_) return qt_->result();
    QByteArray digest(32, '\0');
    unsigned int size = 0;
    if (crypto_->final(context_, reinterpret_cast<unsigned char*>(digest.data()), &size) != 1 || size != 32) return {};
    return digest;
  }

 private:
  const CryptoLibrary* crypto_;
  CryptoLibrary::Context* context_ = nullptr;
  std::optional<QCryptographicHash> qt_;
};

}  // namespace

QByteArray Sha256OfFile(int fd, const std::atomic<bool>* stop) {
  // Read once, front to back: the system may read ahead further than by default.
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256 digest;
  std::vector<char> block(1 << 20);
  for (;;) {
    if (stop && stop->load(std::memory_order_relaxed)) return {};
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    // An empty file ends here on the first read and gives the digest of no bytes, 32 bytes long,
    // not an empty array.
    if (n == 0) return digest.Result();
    if (!digest.Add(block.data(), size_t(n))) return {};
  }
}
