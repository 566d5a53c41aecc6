// check's safe fixes made to a text in memory: a UTF-8 mark dropped, UTF-16
// written as code page 1252, the windows' numbers closed up, each window's
// gauge numbers closed up, a title line for each section without one. None
// of them needs the disk, and none guesses. check --fix saves the mended
// text; the panel window makes it one edit of the file (EditKind::Fix),
// undone and saved as any other, so both write the same bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/text.h"
#include "panel/edit/mended_text.h"

namespace panel {

struct CheckRoom;

// From check's reading of `text` (`room` as the text-only steps left it, with
// the decoded and renumbered texts they wrote): the text with every fix.
// False, with the sentence, when there is no memory or an edit cannot apply.
bool mendFromCheck(const char* fileName, const char* text, size_t length, const CheckRoom& room, const char* decoded,
                   size_t decodedLength, const char* renumbered, size_t renumberedLength, MendedText& out, Text& error);

// The text read as check reads it, without the disk, and mended. `fixes` is
// the number of findings with a fix; with none, `out` is left empty. The
// editor's Mend (edit/mended_text.h): what a Fix edit is made with.
bool mendText(const char* fileName, const char* text, size_t length, MendedText& out, int& fixes, Text& error);

}  // namespace panel
