// A strategy name offered to every factory of the registry: at most one accepts it, and a
// player it makes keeps a name that equals the offered one apart from ASCII case.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "players/registry.h"

namespace tarn {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string name((const char*)data, size);
    name = name.substr(0, name.find('\0'));
    int accepted = 0;
    for (int i = 0; i < strategyRegistrySize; i++) {
        std::unique_ptr<Strategy> made = strategyRegistry[i]->create(name.c_str());
        if (made == nullptr) continue;
        accepted++;
        if (!equalsIgnoreCase(made->name.c_str(), name.c_str())) std::abort();
    }
    if (accepted > 1) std::abort();
    return 0;
}

}  // namespace tarn
