// Whole writes to a descriptor.
#pragma once

#include <cstddef>

// Writes all size bytes of data to fd, again after an interruption or a short write; returns
// 0, or the errno value of the write that failed (EIO for one that wrote nothing).
int writeAll(int fd, const char* data, std::size_t size);
