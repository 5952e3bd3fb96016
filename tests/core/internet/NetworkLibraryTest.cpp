// The network library is loaded on first use; each call reaches it with its arguments
// as the caller passed them (the options' variable argument above all: a number, a
// pointer, a function, a 64-bit offset).
#include <curl/curl.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

struct Fetch {
  CURLcode code = CURLE_FAILED_INIT;
  std::string body;
  curl_off_t length = -1;
  std::string scheme;
};

// Reads `url` from its 3rd byte on (or only its length with `headOnly`).
Fetch FetchFile(CURL* handle, CURLU* url, bool headOnly) {
  Fetch fetch;
  curl_easy_reset(handle);
  EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_CURLU, url), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &fetch.body), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_NOBODY, headOnly ? 1L : 0L), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(headOnly ? 0 : 2)), CURLE_OK);
  fetch.code = curl_easy_perform(handle);
  EXPECT_EQ(curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &fetch.length), CURLE_OK);
  const char* scheme = nullptr;
  EXPECT_EQ(curl_easy_getinfo(handle, CURLINFO_SCHEME, &scheme), CURLE_OK);
  if (scheme) fetch.scheme = scheme;
  return fetch;
}

TEST(NetworkLibraryTest, EveryCallReachesTheLoadedLibraryWithItsArguments) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("six.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("abcdef");
  file.close();

  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  CURLU* url = curl_url();
  ASSERT_NE(url, nullptr);
  ASSERT_EQ(curl_url_set(url, CURLUPART_URL, ("file://" + path.toStdString()).c_str(), 0), CURLUE_OK);
  CURL* handle = curl_easy_init();
  ASSERT_NE(handle, nullptr);

  const Fetch tail = FetchFile(handle, url, false);
  EXPECT_EQ(tail.code, CURLE_OK);
  EXPECT_EQ(tail.body, "cdef");  // the 64-bit offset arrived
  EXPECT_EQ(tail.scheme, "FILE");  // an address written back

  const Fetch head = FetchFile(handle, url, true);
  EXPECT_EQ(head.code, CURLE_OK);
  EXPECT_EQ(head.body, "");  // the number arrived
  EXPECT_EQ(head.length, 6);

  curl_slist* list = curl_slist_append(nullptr, "first");
  list = curl_slist_append(list, "second");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  EXPECT_STREQ(list->next->data, "second");
  curl_slist_free_all(list);

  EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
  curl_easy_cleanup(handle);
  curl_url_cleanup(url);
}

}  // namespace
