#!/usr/bin/env python3
"""An outside player for tarn's companions, in the protocol of tarn-player(7): it plays as
tarn's own random player, taking one number of the game's random source each turn and
playing the card of its hand that the number falls on. Standard library only."""
import sys

STATES = 134456  # the source's states: a drawn state s stands for the number s / 134456
# The answer to hello: it keeps nothing between games, wants one number of the game's source
# with every turn, and answers mix (its chances do not depend on the card values).
HELLO = ("id name pyrandom", "feature stateless", "feature draws 1", "feature mix",
         "feature interleaving", "hello 1")


def answer(words):
    """The reply to one command, or None for a command that wants none."""
    command = words[0]
    if command == "hello":
        return "\n".join(HELLO)
    if command == "isready":
        return "readyok"
    if command == "turn":
        hand = words[1].split(",")
        draw = int(words[7])
        return "play " + hand[int(draw / STATES * len(hand))]
    if command == "mix":
        return "weights" + " 1" * len(words[1].split(","))
    return None


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "quit":
            break
        reply = answer(words)
        if reply is not None:
            sys.stdout.write(reply + "\n")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
