// crlf_sample.cpp: C++ with CR LF line ends.
#include <vector>

namespace demo {
/* a comment that
   crosses a line end */
template <typename T>
constexpr T twice(T v) { return v + v; }
}  // namespace demo
