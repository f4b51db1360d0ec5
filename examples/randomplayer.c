/* An outside player for tarn's companions, in the protocol of tarn-player(7): it plays as
   tarn's own random player, taking one number of the game's random source each turn and
   playing the card of its hand that the number falls on. Plain C99 and POSIX. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { States = 134456, MaxWords = 16 };

/* Splits a line into its blank-separated words; returns how many (at most MaxWords). */
static int split(char* line, char** words) {
    int n = 0;
    for (char* w = strtok(line, " \t\r\n"); w != NULL && n < MaxWords; w = strtok(NULL, " \t\r\n"))
        words[n++] = w;
    return n;
}

int main(void) {
    char line[1100];
    char* words[MaxWords];
    while (fgets(line, sizeof line, stdin) != NULL) {
        int n = split(line, words);
        if (n == 0) continue;
        if (strcmp(words[0], "quit") == 0) break;
        if (strcmp(words[0], "hello") == 0) {
            /* It keeps nothing between games, wants one number of the game's source with
               every turn, and answers mix (its chances do not depend on the card values). */
            puts(
                "id name crandom\nfeature stateless\nfeature draws 1\n"
                "feature mix\nfeature interleaving\nhello 1");
        } else if (strcmp(words[0], "isready") == 0) {
            puts("readyok");
        } else if (strcmp(words[0], "turn") == 0 && n >= 8) {
            int hand[13], cards = 0;
            for (char* c = strtok(words[1], ","); c != NULL && cards < 13; c = strtok(NULL, ","))
                hand[cards++] = atoi(c);
            double r = atol(words[7]) / (double)States;
            printf("play %d\n", hand[(int)(r * cards)]);
        } else if (strcmp(words[0], "mix") == 0 && n >= 2) {
            fputs("weights", stdout);
            for (char* c = strtok(words[1], ","); c != NULL; c = strtok(NULL, ","))
                fputs(" 1", stdout);
            putchar('\n');
        } else {
            continue;
        }
        fflush(stdout);
    }
    return 0;
}
