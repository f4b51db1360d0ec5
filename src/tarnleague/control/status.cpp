/*
 * Builds the Status values that steps return; the more specific failures go through failure, so
 * exit status and message are set in one place.
 */
#include "tarnleague/control/status.h"

#include <cstring>

#include "tarnleague/control/cmdline.h"

namespace tarn {

Status done() {
    return Status();
}

Status failure(int exit, const std::string& message) {
    Status s;
    s.exit = exit;
    s.message = message;
    return s;
}

Status usageError(const std::string& message) {
    Status s = failure(UsageStatus, message);
    s.usage = true;
    return s;
}

Status systemFailure(const std::string& path, int error) {
    return failure(1, path + ": " + std::strerror(error));
}

}  // namespace tarn
