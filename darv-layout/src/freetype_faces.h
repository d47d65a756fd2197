#pragma once

// The FreeType faces of the page fonts: one per face of a font file, opened here once for the
// whole program and handed to cairo (through the FC_FT_FACE element of a fontconfig pattern)
// by every layout engine, font face and PDF export.
//
// Why cairo is not left to open the files itself: cairo keeps one process-wide table of the
// faces it opens by file name, on one FreeType library, and holds at most ten of them open. When
// more files are in use (the page fonts and the interface's fonts together are more), opening
// one closes another that a second thread may be using at that moment, and FreeType is entered
// on the shared library outside cairo's lock; shaping on several threads then read through a
// face closed under it. Faces given to cairo are never closed or reopened by it, and each is
// used under its own lock.
//
// Faces come in lanes, each lane a face of its own for every file face. cairo locks a FreeType
// face, and each font it makes from it, for every glyph it measures or draws; threads that lay
// out or draw at once on one face took turns on those locks for almost every glyph (a PDF
// written on eight threads spent six times the processor time of one). So every layout engine
// of a typesetter and every run of pages a PDF writer draws at once takes a lane of its own.
// Lane 0 is the one the shared `FontFace` objects draw through. Lanes past `lane_count` wrap
// round onto the first ones: a thread there shares locks again, but nothing worse.
//
// The faces are never closed: cairo holds fonts of a face for a while after every user has let
// them go, and a face freed under them, or a new one at its address, would be taken for the
// old. There is one per file face the program has met, keyed by path, face index, size and
// modification time, so a file replaced on disk is opened again. Thread-safe.

#include <string>

typedef struct _FcPattern FcPattern;
typedef struct FT_FaceRec_* FT_Face;

namespace darv::layout {

inline constexpr unsigned lane_count = 16;

// The face of a font file and face index (as fontconfig numbers them) in a lane, opened on first
// use; none when the file cannot be read as a font.
FT_Face shared_freetype_face(const std::string& path, int index, unsigned lane = 0);

// Adds the lane's face of the pattern's file and index to the pattern, so that cairo draws and
// measures it through that face. A pattern without a file, or whose file cannot be opened, is
// left as it is; false then.
bool attach_freetype_face(FcPattern* pattern, unsigned lane = 0);

} // namespace darv::layout
