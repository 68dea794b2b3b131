/* The floor for a program's start: a bare C program, linked against the C library
   alone, that takes the terminal raw, draws a full 80 x 25 screen in colour with one
   write, and ends on the first key with the terminal given back. */
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);

  static char screen[16384];
  size_t n = 0;
  n += (size_t)sprintf(screen + n, "\x1b[?25l\x1b[H\x1b[2J");
  for (int row = 1; row <= 25; ++row) {
    n += (size_t)sprintf(screen + n, "\x1b[%dH\x1b[0;%d;40m", row, row == 1 || row == 25 ? 33 : 32);
    for (int col = 1; col <= 80; ++col) {
      /* A frame of box-drawing characters (three bytes each in UTF-8) around text. */
      if (row == 1 || row == 25 || col == 1 || col == 80) {
        memcpy(screen + n, "\xe2\x94\x80", 3);
        n += 3;
      } else {
        screen[n++] = (char)('A' + (row * 80 + col) % 26);
      }
    }
  }
  n += (size_t)sprintf(screen + n, "\x1b[12;30HMenu of the bare program\x1b[m");
  if (write(1, screen, n) != (ssize_t)n) return 1;

  char key;
  ssize_t got = read(0, &key, 1);
  (void)got;
  if (write(1, "\x1b[m\x1b[?25h\r\n", 11) != 11) return 1;
  tcsetattr(0, TCSAFLUSH, &saved);
  return 0;
}
