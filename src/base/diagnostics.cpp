#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tarn {

static std::string* capture = nullptr;

void printDiagnostic(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    if (capture == nullptr) {
        std::vprintf(format, args);
        va_end(args);
        return;
    }
    char text[128];
    std::va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if ((size_t)length < sizeof text) {
        capture->append(text, (size_t)length);
    } else {
        std::vector<char> longer((size_t)length + 1);
        std::vsnprintf(longer.data(), longer.size(), format, again);
        capture->append(longer.data(), (size_t)length);
    }
    va_end(again);
    std::fwrite(capture->data() + capture->size() - (size_t)length, 1, (size_t)length, stdout);
}

void captureDiagnostics(std::string* into) {
    capture = into;
}

}  // namespace tarn
