// The 80 x 25 text screen: images composed in memory and shown whole, texts written
// straight onto the visible screen, and the console output (cursor, colours, clear
// screen, scrolling) that the line input, the shell message and the checker's
// listing use. Rows and columns count from 1 unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace console {

// 25 rows of 80 cells (character, attribute), the layout of the text memory.
struct ScreenImage {
  uint8_t bytes[platform::kScreenBytes];
  uint8_t* Cell(int row, int col) { return bytes + (row - 1) * 160 + (col - 1) * 2; }
  const uint8_t* Cell(int row, int col) const { return bytes + (row - 1) * 160 + (col - 1) * 2; }
};

struct ScreenState {
  uint8_t VideoKind = 2;  // 0 monochrome, 1 colour without EGA, 2 EGA or better
  uint8_t DosAttr = 7;    // the attribute of the DOS command line at start
  std::string BlankLine = std::string(80, ' ');
  uint8_t TextAttr = 7;   // the console output's colours
};
extern ScreenState Screen;

void InitScreen();
void PutScreen(const ScreenImage& image);
void SaveScreen(ScreenImage& image);
void ImageClear(ScreenImage& image, uint8_t attr);
void FillCells(uint8_t* dest, uint16_t count, uint16_t cell);
void CopyChars(const uint8_t* src, uint8_t* dest, uint8_t count);
void DrawFrame(ScreenImage& image, int top, int left, int bottom, int right, uint8_t attr,
               int vStyle, int hStyle);
void ImageWrite(ScreenImage& image, const std::string& text, int row, int col, uint8_t attr);
void ImageWriteCentred(ScreenImage& image, const std::string& text, int row, uint8_t attr,
                       int width);
void ImageWriteCoded(ScreenImage& image, const std::string& text, int row, int col);
std::string AttrCode(uint8_t attr);
void WriteAt(const std::string& text, int row, int col, uint8_t attr);
void BlankCentred(int row, uint8_t attr);
void WriteCentred(const std::string& text, int row, uint8_t attr, int width);
void HideCursor();
void PlaceCursor(int row, int col);  // zero-based BIOS coordinates
void SetCursorShape(int startLine, int endLine);
constexpr uint8_t ForegroundOf(uint8_t attr) { return attr & 0x0F; }
constexpr uint8_t BackgroundOf(uint8_t attr) { return (attr >> 4) & 7; }
constexpr uint8_t WithBlink(uint8_t attr) { return attr | 0x80; }
void RestoreDosScreen();

// The column at which a text of this length starts when centred.
constexpr int CentreColumn(int length) { return 41 - length / 2; }

// --- Console output ----------------------------------------------------------------
void SetConsoleColors(uint8_t foreground, uint8_t background);
void ClearConsole();                 // blanks in the console colours, cursor home
void GotoXY(int col, int row);       // 1-based, as the console counts
int WhereX();
int WhereY();
// Writes at the cursor in the console colours: carriage return, line feed, backspace
// and bell act as on the PC console, the text wraps at column 80 and the screen
// scrolls up at the bottom.
void ConsoleWrite(const std::string& text);
void ConsoleWriteLine(const std::string& text = "");

}  // namespace console
