/*
 * Gives names to the icon glyphs that the buttons draw as text. The values lie in Unicode's
 * private use area, so they mean these icons only when drawn with the icon font; another font
 * shows something else or an empty box. Each fits into one UTF-16 unit, which is why a plain
 * char16_t can carry it.
 */
#pragma once
#include <QChar>

// Code points of the Material Icons font (Regular family, as Debian ships it).
namespace MaterialIcon {
// The list is sorted by name, not by value; a new entry goes in at its alphabetical place.
inline constexpr char16_t abc = 0xeb94;
inline constexpr char16_t addTask = 0xf23a;
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t autorenew = 0xe863;
inline constexpr char16_t barChart = 0xe26b;
inline constexpr char16_t bluetooth = 0xe1a7;
inline constexpr char16_t centerFocusStrong = 0xe3b4;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t contentCopy = 0xe14d;
inline constexpr char16_t delete_ = 0xe872; // `delete` is a keyword
inline constexpr char16_t devices = 0xe1b1;
inline constexpr char16_t flag = 0xe153;
inline constexpr char16_t flashOn = 0xe3e7;
inline constexpr char16_t folderOpen = 0xe2c8;
inline constexpr char16_t graphicEq = 0xe1b8;
inline constexpr char16_t hd = 0xe052;
inline constexpr char16_t image = 0xe3f4;
inline constexpr char16_t menuOpen = 0xe9bd;
inline constexpr char16_t numbers = 0xeac7;
inline constexpr char16_t pause = 0xe034;
inline constexpr char16_t playArrow = 0xe037;
inline constexpr char16_t restartAlt = 0xf053;
inline constexpr char16_t restore = 0xe8b3;
inline constexpr char16_t sort = 0xe164;
inline constexpr char16_t stackedLineChart = 0xf22b;
inline constexpr char16_t tableChart = 0xe265;
inline constexpr char16_t viewAgenda = 0xe8e9;
inline constexpr char16_t viewStream = 0xe8f2;
inline constexpr char16_t warning = 0xe002;
} // namespace MaterialIcon
