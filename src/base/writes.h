// Whole writes to a descriptor.
#pragma once

#include <cstddef>

namespace tarn {

// Writes all size bytes of data to fd, again after an interruption or a short write; returns
// 0, or the errno value of the write that failed (EIO for one that wrote nothing). When
// written is given, it receives the number of bytes that did reach fd.
int writeAll(int fd, const char* data, std::size_t size, std::size_t* written = nullptr);

}  // namespace tarn
