// Keys of the text view. Every edit works on whole 80-character lines: what is
// pushed past column 80 falls off, and what a shortened line leaves is blank.
// Nothing here reads or writes past line 255 or column 80.
#include "editor/text_keys.h"

#include <algorithm>
#include <cstddef>

namespace editor {
namespace {

using scene::kLineLength;
using scene::kSceneLines;
using scene::SceneLine;

constexpr int kLastLine = kSceneLines - 1;
constexpr int kLastTopLine = kSceneLines - 16;

// Characters 1..n of a line are at index 0..n-1.
char& At(SceneLine& line, int column) { return line[static_cast<std::size_t>(column - 1)]; }

void ScrollRightToCursor(EditorState& es) {
  if (es.LeftColumn + 39 < es.CursorColumn)
    es.LeftColumn = static_cast<std::int16_t>(es.CursorColumn - 39);
}
void ScrollLeftToCursor(EditorState& es) {
  if (es.LeftColumn > es.CursorColumn) es.LeftColumn = es.CursorColumn;
}

// Removes the character at `column`; the rest moves left and a blank enters at 80.
void RemoveCharacter(SceneLine& line, int column) {
  for (int c = column; c < kLineLength; ++c) At(line, c) = At(line, c + 1);
  At(line, kLineLength) = ' ';
}

// Lines first..254 each take the line below; line 255 keeps its content.
void MoveLinesUp(scene::SceneText& text, int first) {
  for (int i = first; i < kLastLine; ++i) {
    text.lines[static_cast<std::size_t>(i)] = text.lines[static_cast<std::size_t>(i + 1)];
  }
}

// `upper` becomes its first `length` characters and then `lower`, cut to 80.
void JoinInto(SceneLine& upper, int length, const SceneLine& lower) {
  for (int c = length + 1; c <= kLineLength; ++c)
    upper[static_cast<std::size_t>(c - 1)] = lower[static_cast<std::size_t>(c - length - 1)];
}

void TypeCharacter(scene::SceneText& text, EditorState& es, char k) {
  SceneLine& line = text.lines[static_cast<std::size_t>(es.CursorLine)];
  if (es.InsertMode != 0) {
    // Column 81 inserts after the 80th character, so the character falls off.
    if (es.CursorColumn <= kLineLength) {
      for (int c = kLineLength; c > es.CursorColumn; --c) At(line, c) = At(line, c - 1);
      At(line, es.CursorColumn) = k;
    }
  } else {
    // Overwrite at column 81 (after End on a full line) acts as at column 80:
    // it replaces the last character and the cursor stands on column 80.
    es.CursorColumn = std::min<std::int16_t>(es.CursorColumn, kLineLength);
    At(line, es.CursorColumn) = k;
  }
  if (es.CursorColumn < kLineLength) ++es.CursorColumn;
  ScrollRightToCursor(es);
}

void Backspace(scene::SceneText& text, EditorState& es) {
  if (es.CursorColumn > 1) {
    RemoveCharacter(text.lines[static_cast<std::size_t>(es.CursorLine)], es.CursorColumn - 1);
    --es.CursorColumn;
    ScrollLeftToCursor(es);
    return;
  }
  if (es.CursorLine == 0) return;
  --es.CursorLine;
  SceneLine& upper = text.lines[static_cast<std::size_t>(es.CursorLine)];
  const int length = LineLength(upper);
  es.CursorColumn = static_cast<std::int16_t>(length + 1);
  JoinInto(upper, length, text.lines[static_cast<std::size_t>(es.CursorLine + 1)]);
  MoveLinesUp(text, es.CursorLine + 1);
}

void Delete(scene::SceneText& text, EditorState& es) {
  SceneLine& line = text.lines[static_cast<std::size_t>(es.CursorLine)];
  const int length = LineLength(line);
  if (es.CursorColumn == length + 1) {
    // Line 255 has no line below to join.
    if (es.CursorLine == kLastLine) return;
    JoinInto(line, length, text.lines[static_cast<std::size_t>(es.CursorLine + 1)]);
    MoveLinesUp(text, es.CursorLine + 1);
    return;
  }
  // Column 81 holds no character to remove.
  if (es.CursorColumn <= kLineLength) RemoveCharacter(line, es.CursorColumn);
}

void SplitLine(scene::SceneText& text, EditorState& es) {
  // Enter on line 255 does nothing: there is no line below to take the rest of
  // the line, and splitting would lose it.
  if (es.CursorLine == kLastLine) return;
  for (int i = kLastLine - 1; i >= es.CursorLine + 1; --i) {
    text.lines[static_cast<std::size_t>(i + 1)] = text.lines[static_cast<std::size_t>(i)];
  }
  SceneLine& line = text.lines[static_cast<std::size_t>(es.CursorLine)];
  SceneLine& next = text.lines[static_cast<std::size_t>(es.CursorLine + 1)];
  next.fill(' ');
  for (int c = es.CursorColumn; c <= kLineLength; ++c)
    At(next, c - es.CursorColumn + 1) = At(line, c);
  for (int c = es.CursorColumn; c <= kLineLength; ++c) At(line, c) = ' ';
  ++es.CursorLine;
  es.CursorColumn = 1;
}

void MoveKey(scene::SceneText& text, EditorState& es, std::uint8_t scanCode) {
  switch (scanCode) {
    case platform::scan::kUp:
      if (es.CursorLine > 0) --es.CursorLine;
      if (es.TopLine > es.CursorLine) es.TopLine = es.CursorLine;
      break;
    case platform::scan::kDown:
      if (es.CursorLine < kLastLine) ++es.CursorLine;
      if (es.TopLine + 15 < es.CursorLine)
        es.TopLine = static_cast<std::int16_t>(es.CursorLine - 15);
      break;
    case platform::scan::kLeft:
      if (es.CursorColumn > 1) --es.CursorColumn;
      ScrollLeftToCursor(es);
      break;
    case platform::scan::kRight:
      if (es.CursorColumn < kLineLength) ++es.CursorColumn;
      ScrollRightToCursor(es);
      break;
    case platform::scan::kInsert:
      es.InsertMode = static_cast<std::int16_t>(1 - es.InsertMode);
      break;
    case platform::scan::kHome:
      es.CursorColumn = 1;
      es.LeftColumn = 1;
      break;
    case platform::scan::kPgUp:
      es.CursorLine = static_cast<std::int16_t>(std::max(es.CursorLine - 16, 0));
      if (es.TopLine > es.CursorLine) es.TopLine = es.CursorLine;
      break;
    case platform::scan::kPgDn:
      es.CursorLine = static_cast<std::int16_t>(std::min(es.CursorLine + 16, kLastLine));
      es.TopLine = static_cast<std::int16_t>(es.TopLine + 16);
      if (es.TopLine + 15 > kLastLine) es.TopLine = kLastTopLine;
      break;
    case platform::scan::kEnd:
      es.CursorColumn = static_cast<std::int16_t>(
          LineLength(text.lines[static_cast<std::size_t>(es.CursorLine)]) + 1);
      ScrollRightToCursor(es);
      break;
    case platform::scan::kDelete:
      Delete(text, es);
      break;
    default:
      break;
  }
}

}  // namespace

int LineLength(const SceneLine& line) {
  int length = kLineLength;
  while (length > 0 && line[static_cast<std::size_t>(length - 1)] == ' ') --length;
  return length;
}

bool ApplyEditorKey(scene::SceneText& text, EditorState& es, console::Key key) {
  if (key.extended) {
    MoveKey(text, es, key.code);
    return false;
  }
  switch (key.code) {
    case console::kEscKey:
      return true;
    case console::kBackspaceKey:
      Backspace(text, es);
      break;
    case console::kEnterKey:
      SplitLine(text, es);
      break;
    default:
      if (key.code >= 32 && key.code <= 127) TypeCharacter(text, es, static_cast<char>(key.code));
      break;
  }
  return false;
}

}  // namespace editor
