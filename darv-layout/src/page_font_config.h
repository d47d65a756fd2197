#pragma once

// The fontconfig configuration every layout engine searches for page text: the collection's
// files, and either the system's installed fonts or our own rules for generic families and
// synthetic styles (see `private_rules` in the .cpp).
//
// Making one reads every font file through FreeType, which took each engine about as long as
// shaping a tenth of a feature script, on every worker of every fresh typesetter (a PDF export
// has one of its own). So the configuration of a collection of our own files is made once for
// the whole program and shared by every engine whose collection holds the same files: nothing
// changes a configuration once made (the faces attached to its patterns are attached before it
// is handed out), and fontconfig answers queries on one configuration from several threads.
// Each lane of FreeType faces (see freetype_faces.h) has a configuration of its own, whose
// patterns carry that lane's faces.
// One made over the system's fonts is made afresh each time, so that fonts installed while the
// program runs are found by the next typesetter.

typedef struct _FcConfig FcConfig;

namespace darv::layout {

class FontCollection;

// A new reference to the configuration of `fonts` drawing through the lane's faces, for the
// caller to release with FcConfigDestroy. Thread-safe.
FcConfig* page_font_config(const FontCollection& fonts, unsigned lane);

} // namespace darv::layout
