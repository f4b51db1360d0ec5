// Option words as the command line gives them: NUL-separated words through the scanner and
// the option handling, which must report or accept every word without failing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base.h"
#include "tarn/options.h"

namespace tarn {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::vector<std::string> words{"tarn"};
    std::string word;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += (char)data[i];
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int argc = (int)words.size();
    OptionScanner scanner;
    RunSettings settings;
    while (char* option = nextOption(scanner, argc, argv.data())) {
        std::string message;
        int status = applyOption(settings, option, message);
        if (status != 0 && (status != 1 || message.empty() || message.back() != '\n')) std::abort();
        if (status != 0) {
            verbose = veryVerbose = false;
            return 0;
        }
        if (settings.size < 1 || settings.size > Suitsize) std::abort();
        if (settings.limitedByTime && settings.timeBudget > 4294967200u) std::abort();
    }
    if (scanner.argn != argc) std::abort();
    verbose = veryVerbose = false;
    return 0;
}

}  // namespace tarn
