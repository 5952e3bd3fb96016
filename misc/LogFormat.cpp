#include "LogFormat.h"

#include "Utf16.h"

#include <cstdio>

std::u16string FormatLogText(const char16_t* format, va_list args) {
  std::u16string out;
  if (!format) return out;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    // Collect the conversion as narrow text and let snprintf do the numbers.
    std::string conversion = "%";
    ++p;
    while (*p && std::u16string_view(u"-+ #0").find(*p) != std::u16string_view::npos) conversion.push_back(char(*p++));
    while (*p >= u'0' && *p <= u'9') conversion.push_back(char(*p++));
    if (*p == u'.') {
      conversion.push_back('.');
      ++p;
      while (*p >= u'0' && *p <= u'9') conversion.push_back(char(*p++));
    }
    int longs = 0;
    bool half = false;
    while (*p == u'l' || *p == u'h' || *p == u'z') {
      if (*p == u'l') ++longs;
      if (*p == u'h') half = true;
      if (*p == u'z') longs = 3;
      ++p;
    }
    if (!*p) break;
    const char16_t conv = *p;
    char buf[512];
    switch (conv) {
      case u'%': out.push_back(u'%'); break;
      case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': {
        const bool isSigned = conv == u'd' || conv == u'i';
        if (longs >= 2 || longs == 3) {
          conversion += "ll";
          conversion.push_back(char(conv));
          if (isSigned) std::snprintf(buf, sizeof buf, conversion.c_str(), va_arg(args, long long));
          else std::snprintf(buf, sizeof buf, conversion.c_str(), va_arg(args, unsigned long long));
        } else if (longs == 1) {
          conversion += "l";
          conversion.push_back(char(conv));
          if (isSigned) std::snprintf(buf, sizeof buf, conversion.c_str(), va_arg(args, long));
          else std::snprintf(buf, sizeof buf, conversion.c_str(), va_arg(args, unsigned long));
        } else {
          conversion.push_back(char(conv));
          int v = va_arg(args, int);
          if (half) v = isSigned ? int(short(v)) : int((unsigned short)(v));
          if (isSigned) std::snprintf(buf, sizeof buf, conversion.c_str(), v);
          else std::snprintf(buf, sizeof buf, conversion.c_str(), unsigned(v));
        }
        out += utf16::FromUtf8(buf);
        break;
      }
      case u'f': case u'g': case u'e': case u'F': case u'G': case u'E': {
        conversion.push_back(char(conv));
        std::snprintf(buf, sizeof buf, conversion.c_str(), va_arg(args, double));
        out += utf16::FromUtf8(buf);
        break;
      }
      case u'c': out.push_back(static_cast<char16_t>(va_arg(args, int))); break;
      case u's': {
        const char16_t* s = va_arg(args, const char16_t*);
        out += s ? s : u"(null)";
        break;
      }
      case u'S': {
        const char* s = va_arg(args, const char*);
        out += utf16::FromUtf8(s ? s : "(null)");
        break;
      }
      case u'p': std::snprintf(buf, sizeof buf, "%p", va_arg(args, void*)); out += utf16::FromUtf8(buf); break;
      default: out.push_back(u'%'); out.push_back(conv); break;
    }
  }
  return out;
}
