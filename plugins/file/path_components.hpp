#pragma once
// Path text operations of the file service, with the conventions its full paths
// follow: "/" separates components, repeated separators count as one, a trailing "/"
// marks a directory, and the root of a filesystem may be "" or "/".
#include <string>
#include <string_view>

namespace twk {

// "/" for "/", "" for "", otherwise the part after the last separator (trailing
// separators ignored).
std::string lastPathComponent(std::string_view path);
// The path without its last component: "/a/b" -> "/a", "/a" -> "/", "a" -> "".
std::string deletingLastPathComponent(std::string_view path);
// "/dir" + "x" and "/dir/" + "/x" both give "/dir/x"; "" + "x" gives "x".
std::string appendingPathComponent(std::string_view path, std::string_view component);
// The extension of the last component, without the dot ("" when there is none).
std::string pathExtension(std::string_view path);
// The text before the first "?".
std::string strippingQuery(std::string_view path);
// Whether `path` is `root` or lies below it, compared a whole component at a time.
bool pathIsInside(std::string_view path, std::string_view root);

}  // namespace twk
