#include "LogFormat.h"

#include "Utf16.h"

#include <cstdio>

namespace {

// One conversion of a format: its flags, width and precision as narrow text, its length
// modifiers and its letter.
struct Conversion {
  std::string text = "%";  // flags, width and precision
  int longs = 0;  // 1: l, 2: ll, 3: z
  bool half = false;
  char16_t letter = 0;
};

// Reads the conversion after a '%'; p ends on its letter. False at the end of the text.
bool ReadConversion(const char16_t*& p, Conversion& c) {
  c = Conversion();
  while (*p && std::u16string_view(u"-+ #0").find(*p) != std::u16string_view::npos) c.text.push_back(char(*p++));
  // Width and precision keep at most three digits: a log line never needs more.
  const auto digits = [&] {
    for (int n = 0; *p >= u'0' && *p <= u'9'; ++p)
      if (n++ < 3) c.text.push_back(char(*p));
  };
  digits();
  if (*p == u'.') {
    c.text.push_back('.');
    ++p;
    digits();
  }
  while (*p == u'l' || *p == u'h' || *p == u'z') {
    if (*p == u'l') ++c.longs;
    if (*p == u'h') c.half = true;
    if (*p == u'z') c.longs = 3;
    ++p;
  }
  c.letter = *p;
  return *p != 0;
}

// The kind of argument a conversion takes: 'i' int, 'l' long, 'L' long long, 'f'
// double, 's' char16_t text, 'S' char text, 'p' pointer; 0 for none.
char ArgumentKind(const Conversion& c) {
  switch (c.letter) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
      return c.longs >= 2 ? 'L' : c.longs == 1 ? 'l' : 'i';
    case u'f': case u'g': case u'e': case u'F': case u'G': case u'E': return 'f';
    case u'c': return 'i';
    case u's': return 's';
    case u'S': return 'S';
    case u'p': return 'p';
    default: return 0;
  }
}

std::string ArgumentKinds(const char16_t* format) {
  std::string kinds;
  if (!format) return kinds;
  Conversion c;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') continue;
    ++p;
    if (!ReadConversion(p, c)) break;
    if (const char kind = ArgumentKind(c)) kinds.push_back(kind);
  }
  return kinds;
}

}  // namespace

bool TakesArgumentsOf(const char16_t* format, const char16_t* original) {
  const std::string wanted = ArgumentKinds(format);
  const std::string passed = ArgumentKinds(original);
  return passed.compare(0, wanted.size(), wanted) == 0 && wanted.size() <= passed.size();
}

std::u16string FormatLogText(const char16_t* format, va_list args) {
  std::u16string out;
  if (!format) return out;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    // The conversion as narrow text; snprintf does the numbers.
    ++p;
    Conversion c;
    if (!ReadConversion(p, c)) break;
    std::string& conversion = c.text;
    const int longs = c.longs;
    const bool half = c.half;
    const char16_t conv = *p;
    char buf[1100];  // room for a width of three digits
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
