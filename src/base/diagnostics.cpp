/*
 * Prints straight to standard output, or, while a capture is set, formats once so that both
 * destinations get identical bytes.
 */
#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/text.h"

namespace tarn {

// Not owned: the string must outlive its capture.
static std::string* capture = nullptr;

void printDiagnostic(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    if (capture == nullptr) {
        std::vprintf(format, args);
        va_end(args);
        return;
    }
    std::string text = vformat(format, args);
    va_end(args);
    capture->append(text);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void captureDiagnostics(std::string* into) {
    capture = into;
}

}  // namespace tarn
