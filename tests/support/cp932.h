// The one conversion that the tests, the fixtures and the demo bank need:
// UTF-8 text to Shift-JIS (code page 932), by the system's own encoder, so
// that expected texts never share a mistake with the program.

#ifndef TONBREL_TESTING_CP932_H_
#define TONBREL_TESTING_CP932_H_

#include <optional>
#include <string>
#include <string_view>

namespace tonbrel {

// Empty when the system cannot convert `utf8`.
std::optional<std::string> convert_to_cp932(std::string_view utf8);

}  // namespace tonbrel

#endif  // TONBREL_TESTING_CP932_H_
