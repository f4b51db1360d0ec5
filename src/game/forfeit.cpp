/*
 * Maps a forfeit kind to its name and back, the way back by trying each name the switch gives
 * until one matches, so both directions share one table.
 */
#include "game/forfeit.h"

namespace tarn {

const char* forfeitName(Forfeit kind) {
    switch (kind) {
        case Forfeit::None:
            return "none";
        case Forfeit::Timeout:
            return "timeout";
        case Forfeit::Hang:
            return "hang";
        case Forfeit::Exit:
            return "exit";
        case Forfeit::Illegal:
            return "illegal";
        case Forfeit::Garbage:
            return "garbage";
        case Forfeit::Flood:
            return "flood";
        case Forfeit::Error:
            return "error";
    }
    return "none";
}

bool readForfeitName(const std::string& name, Forfeit& kind) {
    for (int i = 0; i < ForfeitKinds; i++)
        if (name == forfeitName(forfeitOfIndex(i))) {
            kind = forfeitOfIndex(i);
            return true;
        }
    // kind keeps its old value here; "none" ends here too, since index 0 is already Timeout.
    return false;
}

}  // namespace tarn
