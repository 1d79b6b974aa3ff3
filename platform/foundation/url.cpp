#include "platform/foundation/url.hpp"

#include "platform/foundation/ascii_case.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace twk {

namespace {

bool isSchemeChar(char c, bool first) {
  if (std::isalpha(static_cast<unsigned char>(c))) return true;
  // Digits, plus, minus and point are allowed in a scheme, but not as its first character.
  return !first && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
}

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
  std::vector<std::string> segments;
  const bool absolute = !input.empty() && input.front() == '/';
  size_t pos = absolute ? 1 : 0;
  bool trailingSlash = false;
  // The position may equal the size: after the last slash of "/a/" one empty segment remains, and
  // it is what keeps the trailing slash in the output.
  while (pos <= input.size()) {
    size_t slash = input.find('/', pos);
    std::string_view segment =
        input.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    const bool last = slash == std::string_view::npos;
    if (segment == ".") {
      trailingSlash = last;
    } else if (segment == "..") {
      // A ".." with nothing left to remove is dropped, so "/../x" becomes "/x".
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end names a directory: "/a/b/.." becomes "/a/", not "/a".
      trailingSlash = last;
    } else {
      segments.emplace_back(segment);
      trailingSlash = false;
    }
    if (last) break;
    pos = slash + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  if (trailingSlash && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hex digits after it is copied as it stands, so malformed input
    // never fails. "%41" becomes "A", while "%4" and "%zz" stay unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string percentEncode(std::string_view text, std::string_view keep) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c) || keep.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits come first: a space, 0x20, becomes "%20". The unsigned loop variable
      // keeps bytes from 0x80 up from giving a negative index.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<Url> Url::parse(std::string_view text) {
  // Spaces, control characters and the listed delimiters must arrive percent-encoded; bytes from
  // 0x80 up are let through.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' ||
        c == '|' || c == '}')
      return std::nullopt;
  }
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(text[i], i == 0)) return std::nullopt;
  }
  Url url;
  url.scheme_ = std::string(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  // The fragment is cut off before the query, since a question mark after the hash belongs to the
  // fragment. With both gone, a slash or "@" inside them cannot be mistaken for part of the
  // authority.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    // The last "@" ends the user part, so an earlier one stays within it. A password after a colon
    // is kept there too.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      url.user_ = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    std::string_view hostPart = authority;
    size_t portColon = std::string_view::npos;
    // A bracketed IPv6 address contains colons itself, so a port is looked for only straight after
    // the closing bracket.
    if (!authority.empty() && authority.front() == '[') {
      size_t close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      if (close + 1 < authority.size()) {
        if (authority[close + 1] != ':') return std::nullopt;
        portColon = close + 1;
      }
    } else {
      portColon = authority.rfind(':');
    }
    if (portColon != std::string_view::npos) {
      hostPart = authority.substr(0, portColon);
      std::string_view portText = authority.substr(portColon + 1);
      if (!portText.empty()) {
        // At most five digits reach std::stoi, so it cannot overflow; the range check below then
        // refuses values such as 70000. A colon with no digits after it leaves the port unset.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
          return std::nullopt;
        int port = std::stoi(std::string(portText));
        if (port > 65535) return std::nullopt;
        url.port_ = port;
      }
    }
    // Outside brackets a colon only ever starts the port; a host holding one would be
    // written back as another host.
    if (hostPart.find(':') != std::string_view::npos && hostPart.front() != '[') return std::nullopt;
    url.host_ = std::string(hostPart);
  } else if (rest.substr(0, 4) == "/.//") {
    // How a path that begins with "//" is written when there is no authority (see
    // `rebuild`); the "/." is a dot segment and no part of the path.
    rest.remove_prefix(2);
  }
  url.path_ = std::string(rest);
  url.text_ = std::string(text);
  return url;
}

Url Url::fileURLWithPath(std::string_view path, bool isDirectory) {
  // "?", "#" and "%" are not in the kept set, so a file name holding them stays in the path: "a#b"
  // becomes "a%23b". With the directory flag, "/tmp/a b" becomes "/tmp/a%20b/".
  std::string encoded = percentEncode(path, "/!$&'()*+,;=:@");
  if (encoded.empty() || encoded.front() != '/') encoded.insert(encoded.begin(), '/');
  if (isDirectory && encoded.back() != '/') encoded += '/';
  Url url;
  url.scheme_ = "file";
  // An empty host is still a host: it makes rebuild() write the two slashes before the path.
  url.host_ = "";
  url.path_ = encoded;
  url.rebuild();
  return url;
}

void Url::rebuild() {
  text_ = scheme_ + ":";
  if (host_) {
    text_ += "//";
    if (user_) text_ += *user_ + "@";
    text_ += *host_;
    if (port_) text_ += ":" + std::to_string(*port_);
  } else if (path_.substr(0, 2) == "//") {
    // Written bare, the path's first segment would read back as a host.
    text_ += "/.";
  }
  text_ += path_;
  if (query_) text_ += "?" + *query_;
  if (fragment_) text_ += "#" + *fragment_;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  // A reference with its own scheme replaces the base entirely; only its dot segments are removed.
  if (auto absolute = Url::parse(reference)) {
    Url target = *absolute;
    target.path_ = removeDotSegments(target.path_);
    if (target.host_ && target.path_.empty() && absolute->path_.empty()) target.path_ = "";
    target.rebuild();
    return target;
  }
  // A relative reference: parse it with our scheme in front so that the same parser
  // splits authority, path, query and fragment.
  auto parsed = Url::parse(scheme_ + ":" + std::string(reference));
  if (!parsed) return std::nullopt;
  Url target = *this;
  // The base's fragment never carries over, even when the reference has none.
  target.fragment_ = parsed->fragment_;
  if (parsed->host_) {
    target.user_ = parsed->user_;
    target.host_ = parsed->host_;
    target.port_ = parsed->port_;
    target.path_ = removeDotSegments(parsed->path_);
    target.query_ = parsed->query_;
  } else if (parsed->path_.empty()) {
    // An empty path keeps the base's path, and its query too unless the reference brings one:
    // against "x:/p?q", the reference "#f" gives "x:/p?q#f".
    if (parsed->query_) target.query_ = parsed->query_;
  } else {
    if (parsed->path_.front() == '/') {
      target.path_ = removeDotSegments(parsed->path_);
    } else {
      std::string merged;
      // A base with a host but no path counts as standing at the root; without the slash the
      // merged path would run into the host.
      if (host_ && path_.empty()) {
        merged = "/" + parsed->path_;
      } else {
        size_t slash = path_.rfind('/');
        // The reference replaces what follows the base's last slash: "/a/b" with "../c" merges to
        // "/a/../c" and ends as "/c".
        merged = (slash == std::string::npos ? "" : path_.substr(0, slash + 1)) + parsed->path_;
      }
      target.path_ = removeDotSegments(merged);
    }
    target.query_ = parsed->query_;
  }
  target.rebuild();
  return target;
}

std::string Url::path() const {
  std::string decoded = percentDecode(path_);
  // One trailing slash is dropped, so a directory's last component is its name and not empty; the
  // root stays "/".
  if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  return decoded;
}

// Relies on text_ starting with the scheme and its colon, which both parse() and rebuild() ensure.
std::string Url::resourceSpecifier() const { return text_.substr(scheme_.size() + 1); }

bool Url::isFileURL() const { return lowercase(scheme_) == "file"; }

std::string Url::lastPathComponent() const {
  std::string p = path();
  if (p == "/") return p;
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Url::pathExtension() const {
  std::string last = lastPathComponent();
  size_t dot = last.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".profile" gives "", while "a.tar.gz"
  // gives "gz".
  if (dot == std::string::npos || dot == 0) return "";
  return last.substr(dot + 1);
}

Url Url::withoutQueryAndFragment() const {
  Url url = *this;
  url.query_.reset();
  url.fragment_.reset();
  url.rebuild();
  return url;
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(std::string_view name) const {
  auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
    // The form of std::equal with both ends also compares lengths, so a name that is only a prefix
    // of a field does not match. The first matching field wins.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
  };
  for (const auto& [field, value] : allHTTPHeaderFields) {
    if (sameIgnoringCase(field, name)) return value;
  }
  return std::nullopt;
}

}  // namespace twk
